# Precompiled headers. The standard library, Boost.Signals2, the toolkit and GoogleTest
# take most of a source file's compile time; each set below is compiled once per build
# folder and reused by every target that uses it:
#   BASE     the layers without windows (wxUSE_GUI=0: no window header may appear here),
#   WINDOWS  the window layers, the program and the benchmarks,
#   TESTS    the test programs and their support libraries.
# -DLV_PCH=OFF builds without them, which checks that every file includes what it uses.
option(LV_PCH "Precompile the headers most files include" ON)

set(LV_PCH_BASE
    <algorithm> <cstdint> <cstring> <functional> <map> <memory> <optional> <set>
    <string> <unordered_map> <utility> <vector>
    <boost/signals2.hpp>
    <wx/arrstr.h> <wx/filename.h> <wx/log.h> <wx/strconv.h> <wx/string.h>)
set(LV_PCH_WINDOWS ${LV_PCH_BASE}
    <wx/app.h> <wx/button.h> <wx/checkbox.h> <wx/clipbrd.h> <wx/dataobj.h>
    <wx/dialog.h> <wx/frame.h> <wx/grid.h> <wx/menu.h> <wx/panel.h> <wx/sizer.h>
    <wx/stattext.h> <wx/textctrl.h> <wx/toolbar.h>)
if(LV_WINDOWS AND LV_WINDOW_TESTS)
  set(LV_PCH_TESTS ${LV_PCH_WINDOWS} <gtest/gtest.h> <wx/uiaction.h>)
else()
  set(LV_PCH_TESTS ${LV_PCH_BASE} <gtest/gtest.h>)
endif()

# lv_precompile(<target> BASE|WINDOWS|TESTS): with GCC the first target of a set
# compiles it and later ones reuse it (their flags match; definitions of their own, such
# as LV_FIXTURES_DIR, do not appear in these headers). Clang insists on identical
# definitions, so there every target compiles its own.
function(lv_precompile target set)
  if(NOT LV_PCH)
    return()
  endif()
  get_property(donor GLOBAL PROPERTY LV_PCH_DONOR_${set})
  if(donor AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${LV_PCH_${set}})
    set_property(GLOBAL PROPERTY LV_PCH_DONOR_${set} ${target})
  endif()
endfunction()

# lv_test_code(<target>): a test program or its support library. Its own code is
# compiled with light optimisation (-Og: a third to a half less compile time than -O2,
# and it keeps the warnings that need data flow); the libraries it tests keep their
# build's level. All such targets share it, as they share the TESTS headers.
function(lv_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
endfunction()

# Unity builds: the sources of a library or test program are compiled a few at a time
# as one file, so the headers and the templates they instantiate are compiled once per
# batch. In a batch the files share one anonymous namespace and see each other's
# includes: a helper of one file could clash with, or silently overload, a function of
# the same name that another file defines or includes. So a file is compiled alone when
# a name it defines at file level (a function, type, constant or alias at the start of
# a line, in the file or in a project header it includes) has another definer in an
# earlier file of the target. -DLV_UNITY=OFF compiles every file alone.
option(LV_UNITY "Compile the sources of each target in batches" ON)

# The scan of a file: the names it defines or declares at the start of a line, and the
# project headers it includes ("..."). Each scan is kept with the file's SHA-1 in the build
# folder (LV_SCAN_CACHE, written by lv_unity_keep_scans at the end of the configure step),
# so a later configure reads again only the files whose content changed.
set(LV_SCAN_CACHE ${CMAKE_BINARY_DIR}/CMakeFiles/LvUnityScans.cmake)
if(LV_UNITY AND EXISTS ${LV_SCAN_CACHE})
  include(${LV_SCAN_CACHE})
endif()

function(lv_scan file names_out includes_out)
  get_property(checked GLOBAL PROPERTY "LV_SCAN_CHECKED_${file}" SET)
  if(NOT checked)
    file(SHA1 ${file} sha)
    get_property(kept GLOBAL PROPERTY "LV_SCAN_SHA1_${file}")
    if(NOT kept STREQUAL sha)
      file(STRINGS ${file} lines REGEX "^([A-Za-z_]|#include \")")
      set(names)
      set(includes)
      foreach(line IN LISTS lines)
        if(line MATCHES "^#include \"([^\"]+)\"")
          list(APPEND includes ${CMAKE_MATCH_1})
        elseif(line MATCHES "^(TEST|INSTANTIATE_|namespace|return|using namespace|template|extern \"C\")"
               OR line MATCHES "^(struct|class|union|enum|enum class) +[A-Za-z_][A-Za-z0-9_]* *;")
          # (or a declaration of a type defined elsewhere)
        elseif(line MATCHES "^(struct|class|union|enum|enum class) +([A-Za-z_][A-Za-z0-9_]*)")
          list(APPEND names ${CMAKE_MATCH_2})
        elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
          list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^typedef .*[ *&]([A-Za-z_][A-Za-z0-9_]*) *;")
          list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *\\(")
          list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^(static +)?(const|constexpr)[^(=;]* \\**([A-Za-z_][A-Za-z0-9_]*) *(\\[[^]]*\\])? *[={]")
          list(APPEND names ${CMAKE_MATCH_3})
        endif()
      endforeach()
      list(REMOVE_ITEM names main)
      list(REMOVE_DUPLICATES names)
      set_property(GLOBAL PROPERTY "LV_SCAN_SHA1_${file}" ${sha})
      set_property(GLOBAL PROPERTY "LV_SCAN_NAMES_${file}" "${names}")
      set_property(GLOBAL PROPERTY "LV_SCAN_INCLUDES_${file}" "${includes}")
    endif()
    set_property(GLOBAL PROPERTY "LV_SCAN_CHECKED_${file}" TRUE)
    set_property(GLOBAL APPEND PROPERTY LV_SCAN_FILES ${file})
  endif()
  get_property(names GLOBAL PROPERTY "LV_SCAN_NAMES_${file}")
  get_property(includes GLOBAL PROPERTY "LV_SCAN_INCLUDES_${file}")
  set(${names_out} "${names}" PARENT_SCOPE)
  set(${includes_out} "${includes}" PARENT_SCOPE)
endfunction()

# Writes the scans of the files this configure step looked at (and only those), when
# they differ from what the build folder keeps. Called once, after every target.
function(lv_unity_keep_scans)
  if(NOT LV_UNITY)
    return()
  endif()
  get_property(files GLOBAL PROPERTY LV_SCAN_FILES)
  list(SORT files)
  set(text "# Written by the configure step (cmake/BuildSpeed.cmake): scans of the sources for the unity batches.\n")
  foreach(file IN LISTS files)
    get_property(sha GLOBAL PROPERTY "LV_SCAN_SHA1_${file}")
    get_property(names GLOBAL PROPERTY "LV_SCAN_NAMES_${file}")
    get_property(includes GLOBAL PROPERTY "LV_SCAN_INCLUDES_${file}")
    string(APPEND text "set_property(GLOBAL PROPERTY [==[LV_SCAN_SHA1_${file}]==] ${sha})\n"
                       "set_property(GLOBAL PROPERTY [==[LV_SCAN_NAMES_${file}]==] [==[${names}]==])\n"
                       "set_property(GLOBAL PROPERTY [==[LV_SCAN_INCLUDES_${file}]==] [==[${includes}]==])\n")
  endforeach()
  set(old)
  if(EXISTS ${LV_SCAN_CACHE})
    file(READ ${LV_SCAN_CACHE} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${LV_SCAN_CACHE} "${text}")
  endif()
endfunction()

function(lv_unity target)
  if(NOT LV_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every file but the first counts as a header: classes deriving from
    # file-local ones (test fixtures) would warn for nothing.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(srcs ${target} SOURCES)
  # lv_defined_<name>: the definers of <name> in the files already batched.
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$" OR NOT EXISTS ${src})
      continue()
    endif()
    # Each name with its definer: a project header the file includes, or else the
    # file itself (which may define what its header declares).
    lv_scan(${src} names includes)
    get_filename_component(srcdir ${src} DIRECTORY)
    set(definers)
    set(declared)
    foreach(h IN LISTS includes)
      foreach(d IN ITEMS ${srcdir} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include
                         ${PROJECT_SOURCE_DIR}/tests/support)
        if(EXISTS ${d}/${h})
          lv_scan(${d}/${h} hnames hincludes)
          list(APPEND definers ${d}/${h})
          set(names_of_${d}/${h} ${hnames})
          list(APPEND declared ${hnames})
          break()
        endif()
      endforeach()
    endforeach()
    set(own)
    foreach(n IN LISTS names)
      if(NOT n IN_LIST declared)
        list(APPEND own ${n})
      endif()
    endforeach()
    list(APPEND definers ${src})
    set(names_of_${src} ${own})
    set(clash FALSE)
    foreach(definer IN LISTS definers)
      foreach(n IN LISTS names_of_${definer})
        foreach(other IN LISTS lv_defined_${n})
          if(NOT other STREQUAL definer)
            set(clash TRUE)
            break()
          endif()
        endforeach()
        if(clash)
          break()
        endif()
      endforeach()
      if(clash)
        break()
      endif()
    endforeach()
    if(clash)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      foreach(definer IN LISTS definers)
        foreach(n IN LISTS names_of_${definer})
          if(NOT definer IN_LIST lv_defined_${n})
            list(APPEND lv_defined_${n} ${definer})
          endif()
        endforeach()
      endforeach()
    endif()
  endforeach()
endfunction()

# The linker: lld, else gold, link the test programs three to four times faster than
# the default (bfd). -DLV_LINKER=default keeps the compiler's own.
set(LV_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: lld, else gold, else the default)")
if(LV_LINKER STREQUAL "")
  include(CheckLinkerFlag)
  foreach(ld IN ITEMS lld gold)
    check_linker_flag(CXX -fuse-ld=${ld} LV_HAS_LD_${ld})
    if(LV_HAS_LD_${ld})
      add_link_options(-fuse-ld=${ld})
      break()
    endif()
  endforeach()
elseif(NOT LV_LINKER STREQUAL "default")
  add_link_options(-fuse-ld=${LV_LINKER})
endif()
