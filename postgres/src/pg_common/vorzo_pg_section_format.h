// The stored records of the paged index: the meta record of block 0, the
// section info record and the record pointer, with the checks that the
// values read from disk pass before they size arrays or pick blocks. Calls
// no server function.
#pragma once

#include <cstdint>

#include "base/exception.h"

namespace vorzo_pg
{

// Section info, the tuple data of a section's first page: 40 bytes, or the
// first 32 of them in a section written before the pending pages existed
// (it reads as one with nothing pending and no pending pages, and its
// inserts write the fingerprint slices directly).
struct SectionInfo
{
    int32_t structures;
    int32_t map_pages;
    int32_t fp_pages;
    int32_t bin_pages;
    int32_t pages;
    int32_t cmf_bin;
    int32_t xyz_bin;
    char removed;
    char padding[3];
    // Structures from this position on keep their fingerprints in the
    // section's pending pages and are not yet in the slices: an insert
    // writes its fingerprint into the slot of its position (the position
    // modulo the slots: the pages are a ring), and once they are half full
    // a merge puts them into the slices at once, each slice page written
    // once for all (about 512 slots); inserts go on meanwhile into the other
    // slots.
    int32_t pending_from;
    // The bin of the first of the pending pages (they follow each other),
    // or -1 before the section has them.
    int32_t pending_bin;
};

// The size of the section info of sections without pending pages.
const int SECTION_INFO_BASE_SIZE = 32;

// Where the fingerprints of pending structures lie: slots of slot_bytes
// (the fingerprint's bytes) one after the other in the used data of bin
// pages, slots_per_page of them per page, on pages consecutive bins.
// pages is 0 for fingerprints too large to keep several per page: their
// inserts write the slices directly.
struct PendingLayout
{
    int slot_bytes;
    int slots_per_page;
    int pages;
    int slots() const
    {
        return slots_per_page * pages;
    }
};
PendingLayout pendingLayout(int fp_bits);

// The nine meta integers at byte offset 24 of block 0.
struct MetaInfo
{
    int32_t zero;
    int32_t structures;
    int32_t map_pages;
    int32_t fp_bits;
    int32_t dict_pages;
    int32_t dict_block;
    int32_t sections;
    int32_t last_section_block;
    int32_t type;
};

const int SECTION_STRUCTURES = 64000;
const int MAP_PAGES = 146;
const int MAP_ENTRIES = 440;
const int BITS_COUNT_PAGES = 16;
const int BITS_COUNT_SLOTS = 4000;
const int FIRST_SECTION_BLOCK = 112;
const int DICT_BLOCK = 12;
const int DICT_PAGES = 100;
const int DICT_CHUNK = 8140;
const int OFFSET_PAGES = 10;
const int OFFSETS_PER_PAGE = 2000;
const int MAX_SECTIONS = 20000;
const int MAX_FP_BITS = 131072;
const int META_OFFSET = 24;
// pd_lower of block 0: the meta record lies below it, outside the gap that
// generic records drop.
const int META_END = 60;

TARVIC_DECLARE_ERROR(IndexFormatError, tarvic::Exception, "vorzo index");
TARVIC_DECLARE_ERROR(SectionFormatError, tarvic::Exception, "vorzo postgres section");

// Fields 0, 2, 5 are 0, 146, 12; field 3 1 to 131072; 4 at most 100; 6 1
// to 20000; 7 from 112 inside the relation; 8 is 1 or 2.
void checkMetaInfo(const MetaInfo& meta, unsigned int relation_blocks);
// Counts against the index's layout and the relation; the pending
// structures lie in the section, their pages among its bins.
void checkSectionInfo(const SectionInfo& info, const MetaInfo& meta, int first_block, unsigned int relation_blocks);

} // namespace vorzo_pg
