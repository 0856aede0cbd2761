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
// Once its handlers are registered, and before it reads a request, the process confines
// itself: it may then only read requests, write replies, manage its memory and end
// (a system-call allow list; any other call kills it), with no new privileges, no
// processes, a hard limit on its CPU time (when little of it is left it says so in its
// last reply and ends) and, where the kernel lets it, namespaces of its own.
// Returns the process's exit status: 0 at the end of its input or of its CPU time, 2
// for bad arguments, a request it cannot read or a confinement it cannot set up.
int PictureDecoderMain(int argc, char** argv);

// The id of the request being decoded (for the tests' decoder).
uint32_t DecodingRequestId();

// One request decoded in this process with the toolkit's handlers (registered by
// PictureDecoderMain): what the decoder replies.
DecodeReply HandleDecodeRequest(const DecodeRequest& request);
