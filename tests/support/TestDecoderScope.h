#pragma once

#include <functional>

#include "picture/PictureDecoder.h"

// The tests' picture decoder (TestPictureDecoder.cpp: the program's, with test-only
// pictures that crash it, spin or sleep) for the scope's life, under the program's
// limits as `change` sets them; the program's decoder and limits again after it,
// however the test ends. Each side starts with no decoder running.
class TestDecoderScope
{
public:
    explicit TestDecoderScope(const std::function<void(DecoderLimits&)>& change = {})
        : m_limits(PictureDecoder::Limits())
    {
        PictureDecoder::Destroy();
        PictureDecoder::SetProgram(LV_TEST_PICTURE_DECODER);
        DecoderLimits limits = m_limits;
        if (change)
            change(limits);
        PictureDecoder::SetLimits(limits);
    }
    ~TestDecoderScope()
    {
        PictureDecoder::Destroy();
        PictureDecoder::SetProgram(LV_PICTURE_DECODER);
        PictureDecoder::SetLimits(m_limits);
    }
    TestDecoderScope(const TestDecoderScope&) = delete;
    TestDecoderScope& operator=(const TestDecoderScope&) = delete;

private:
    const DecoderLimits m_limits;
};
