// Checks of the meta record and the section info.
#include "pg_common/vorzo_pg_section_format.h"

namespace vorzo_pg
{

void checkMetaInfo(const MetaInfo& m, unsigned int relation_blocks)
{
    bool ok = m.zero == 0 && m.map_pages == MAP_PAGES && m.dict_block == DICT_BLOCK && m.fp_bits >= 1 &&
              m.fp_bits <= MAX_FP_BITS && m.dict_pages >= 0 && m.dict_pages <= DICT_PAGES && m.sections >= 1 &&
              m.sections <= MAX_SECTIONS && m.last_section_block >= FIRST_SECTION_BLOCK &&
              (unsigned int)m.last_section_block < relation_blocks && (m.type == 1 || m.type == 2) &&
              m.structures >= 0;
    if (!ok)
        throw IndexFormatError("internal error: corrupted meta page");
}

void checkSectionInfo(const SectionInfo& s, const MetaInfo& m, int first_block, unsigned int relation_blocks)
{
    long long pages = 18LL + s.map_pages + s.fp_pages + s.bin_pages;
    bool ok = s.structures >= 0 && s.structures <= SECTION_STRUCTURES && s.map_pages == m.map_pages &&
              s.fp_pages == m.fp_bits && s.bin_pages >= 0 && s.pages == pages &&
              (long long)first_block + pages <= (long long)relation_blocks && s.cmf_bin >= -1 &&
              s.cmf_bin < s.bin_pages && s.xyz_bin >= -1 && s.xyz_bin < s.bin_pages;
    PendingLayout pending = pendingLayout(m.fp_bits);
    ok = ok && s.pending_from >= 0 && s.pending_from <= s.structures && s.pending_bin >= -1 &&
         (s.pending_bin == -1 ? s.pending_from == s.structures
                              : pending.pages > 0 && (long long)s.pending_bin + pending.pages <= s.bin_pages &&
                                    s.structures - s.pending_from <= pending.slots());
    if (!ok)
        throw SectionFormatError("internal error: corrupted section info in block %d", first_block);
}

PendingLayout pendingLayout(int fp_bits)
{
    // The used data of a bin page (the page's record space); 512 pending
    // structures or a little more, on at most 32 pages: a merge writes
    // nearly every slice page, a reader reads the pages in use.
    const int space = 8146;
    const int wanted = 512;
    PendingLayout layout{(fp_bits + 7) / 8, 0, 0};
    if (layout.slot_bytes < 1 || layout.slot_bytes * 4 > space)
        return layout;
    layout.slots_per_page = space / layout.slot_bytes;
    layout.pages = (wanted + layout.slots_per_page - 1) / layout.slots_per_page;
    if (layout.pages > 32)
        layout.pages = 32;
    return layout;
}

} // namespace vorzo_pg
