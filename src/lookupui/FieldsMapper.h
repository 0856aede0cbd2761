#pragma once

#include "tag/MP3FieldCode.h"

// Which file each found track goes to, and which of its fields must stay as they are:
// the present grid's answer to the found grid.
class FieldsMapper
{
public:
    // The file number of a row, -1 when there is no such row.
    virtual int fnum(int row) const = 0;
    // True when that field of that row's file must be left unchanged.
    virtual bool readonly(int row, MP3FieldCode code) const = 0;

protected:
    ~FieldsMapper() = default;
};
