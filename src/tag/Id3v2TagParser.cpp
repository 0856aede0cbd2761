#include "tag/Id3v2TagParser.h"

#include "tag/FileIO.h"
#include "tag/Id3v2FrameFactory.h"

uint32_t Id3v2TagParseStrategy::syncsafeToInt(const uint8_t* b)
{
    return ((uint32_t(b[0]) * 128 + b[1]) * 128 + b[2]) * 128 + b[3];
}

bool Id3v2TagParseStrategy::parseHeader(fio::File&, const uint8_t*, int64_t) { return false; }
void Id3v2TagParseStrategy::prepareBody(Id3TagDataInputStream&) {}
bool Id3v22TagParseStrategy::parseHeader(fio::File&, const uint8_t*, int64_t) { return false; }
std::unique_ptr<TagId3v2Frame> Id3v22TagParseStrategy::createFrame(Id3TagDataInputStream&) { return nullptr; }
std::unique_ptr<TagId3v2Frame> Id3v23TagParseStrategy::createFrame(Id3TagDataInputStream&) { return nullptr; }
bool Id3v23TagParseStrategy::parseExtendedHeader(fio::File&, int64_t) { return false; }
bool Id3v24TagParseStrategy::parseHeader(fio::File&, const uint8_t*, int64_t) { return false; }
void Id3v24TagParseStrategy::prepareBody(Id3TagDataInputStream&) {}
bool Id3v24TagParseStrategy::parseExtendedHeader(fio::File&, int64_t) { return false; }

Id3v2TagParser::Id3v2TagParser() : m_strategy(new Id3v23TagParseStrategy) {}
Id3v2TagParser::~Id3v2TagParser() = default;

bool Id3v2TagParser::load(fio::File&, Id3v2TagRawView&) { return false; }
bool Id3v2TagParser::store(fio::File&, Id3v2TagRawView&) { return false; }

void Id3v2TagParser::clear()
{
    m_present = false;
    m_tagSize = 0;
}

bool Id3v2TagParser::parseHeader(fio::File&) { return false; }
bool Id3v2TagParser::parseTagData(fio::File&, Id3v2TagRawView&) { return false; }
bool Id3v2TagParser::packTag(Id3v2TagRawView&, std::vector<uint8_t>&) { return false; }

bool SkipId3v2Tag(fio::File&) { return false; }
