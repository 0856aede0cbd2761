#pragma once

// Checked file access, its renames, safe rewrites and the save lock, in one include.
#include "tag/Backoff.h"
#include "tag/File.h"
#include "tag/FileFaults.h"
#include "tag/FilePatch.h"
#include "tag/FileRename.h"
#include "tag/ReplaceFile.h"
#include "tag/RewriteFile.h"
#include "tag/SaveLock.h"
