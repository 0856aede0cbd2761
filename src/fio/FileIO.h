#pragma once

// Checked file access, its renames, safe rewrites and the save lock, in one include.
#include "fio/Backoff.h"
#include "fio/File.h"
#include "fio/FileFaults.h"
#include "fio/FilePatch.h"
#include "fio/FileRename.h"
#include "fio/ReplaceFile.h"
#include "fio/RewriteFile.h"
#include "fio/SaveLock.h"
