// The picture decoder's program (PictureDecoderMain), installed beside the program.
#include "picture/PictureDecoderMain.h"

int main(int argc, char** argv)
{
    return PictureDecoderMain(argc, argv);
}
