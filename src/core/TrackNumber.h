#pragma once

// The largest track number, and track total, the program takes from outside: a Track
// value pasted, a track's position in an album lookup's reply. The largest box sets
// hold some 6,000 tracks.
constexpr int kMaxTrackNumber = 15000;
// The digits it takes to write one: a number written with more, leading zeros or not,
// is refused too.
constexpr int kMaxTrackDigits = 5;
