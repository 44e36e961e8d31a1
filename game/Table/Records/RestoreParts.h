#pragma once
// What both rule sets' readers of the restore (SUB_GF_SCENE) share: how far one part of it
// got, the one line that says where a short body ends, and the parts both carry alike (a
// block for each chair, then a u32 count of play records and the records).

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/Table/Records/RecordReader.h"

namespace records {

// How far one part of the restore got: read whole, cut by the body's end, or refused by a
// check (which has logged its own line).
enum class Step { read, cut, refused };

// "SUB_GF_SCENE: the body of <size> bytes ends inside <where>, record dropped".
void logRestoreCut(std::size_t size, const std::string& where);

// True when the part was read; a cut part is logged as lying inside `where`.
bool partRead(Step step, const RecordReader& reader, const std::string& where);

// Each chair's block in turn, read by nextChair(reader, block) -> Step.
template <typename Block, std::size_t Chairs, typename NextChair>
bool readChairBlocks(RecordReader& reader, Block (&chairs)[Chairs], NextChair nextChair) {
    for (std::size_t c = 0; c < Chairs; ++c)
        if (!partRead(nextChair(reader, chairs[c]), reader, "chair " + std::to_string(c)))
            return false;
    return true;
}

// A u32 count (a negative one is no records) and that many records, each read by
// nextPlay(reader, play) -> Step.
template <typename Play, typename NextPlay>
bool readPlayRecords(RecordReader& reader, std::vector<Play>& plays, NextPlay nextPlay) {
    std::uint32_t count = 0;
    if (!reader.next32(count)) {
        logRestoreCut(reader.size(), "the play count");
        return false;
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(count); ++i) {
        Play play;
        if (!partRead(nextPlay(reader, play), reader, "play record " + std::to_string(i)))
            return false;
        plays.push_back(std::move(play));
    }
    return true;
}

}  // namespace records
