#pragma once

#include "picture/DecodeProtocol.h"

// The picture decoder: the program's own process in which every picture from a file
// or a server is decoded (PictureDecoder starts it). It reads requests on its standard
// input and writes a reply to each on its standard output, until its input ends.
//
// Arguments (each required): --cpu-seconds=N, the CPU time one picture may take (past
// it the kernel ends the process: SIGXCPU); --address-space=BYTES, the most memory the
// process may map (0: no bound, as in a sanitizer build, whose shadow memory needs
// terabytes); --parent=PID, the program, with whose end the decoder ends too.
// Returns the process's exit status: 0 at the end of its input, 2 for bad arguments or
// a request it cannot read.
int PictureDecoderMain(int argc, char** argv);

// One request decoded in this process with the toolkit's handlers (registered by
// PictureDecoderMain): what the decoder replies.
DecodeReply HandleDecodeRequest(const DecodeRequest& request);
