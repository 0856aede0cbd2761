#pragma once

// Registers the image handlers the program decodes and encodes pictures with
// (BMP is always present). Called once at start-up, by the program and the tests.
void RegisterImageHandlers();
