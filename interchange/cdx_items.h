// The item layer of binary CDX documents, shared by the CDX reader and the
// CDX record splitter: object and property tags. Every integer of the format
// is little-endian.
#pragma once

namespace tarvic
{

namespace cdx
{

// An object is a tag with the high bit set and a 32-bit id, then its items,
// closed by a zero tag; a property is a tag below 0x8000, a 16-bit length and
// that many bytes of value.
inline bool isObjectTag(int tag)
{
    return (tag & 0x8000) != 0;
}

enum ObjectTag
{
    OBJ_DOCUMENT = 0x8000,
    OBJ_PAGE = 0x8001,
    OBJ_GROUP = 0x8002,
    OBJ_FRAGMENT = 0x8003,
    OBJ_NODE = 0x8004,
    OBJ_BOND = 0x8005,
    OBJ_TEXT = 0x8006,
    OBJ_GRAPHIC = 0x8007,
    OBJ_CURVE = 0x8008,
    OBJ_EMBEDDED = 0x8009,
    OBJ_REACTION_SCHEME = 0x800D,
    OBJ_REACTION_STEP = 0x800E,
    OBJ_OBJECT_TAG = 0x8011,
    OBJ_BRACKETED_GROUP = 0x8017,
    OBJ_BRACKET_ATTACHMENT = 0x8018,
    OBJ_CROSSING_BOND = 0x8019,
    OBJ_NAMED_ALTERNATIVE = 0x802B
};

enum PropertyTag
{
    PROP_NAME = 0x0008,
    PROP_POSITION_2D = 0x0200,
    PROP_POSITION_3D = 0x0201,
    PROP_NODE_TYPE = 0x0400,
    PROP_ELEMENT = 0x0402,
    PROP_ISOTOPE = 0x0420,
    PROP_CHARGE = 0x0421,
    PROP_RADICAL = 0x0422,
    PROP_NODE_42B = 0x042B,
    PROP_BOND_ORDERING = 0x0431,
    PROP_NODE_437 = 0x0437,
    PROP_CONNECTION_ORDER = 0x0505,
    PROP_BOND_ORDER = 0x0600,
    PROP_BOND_DISPLAY = 0x0601,
    PROP_BOND_BEGIN = 0x0604,
    PROP_BOND_END = 0x0605,
    PROP_BOND_60A = 0x060A,
    PROP_TEXT = 0x0700,
    PROP_BOND_805 = 0x0805,
    PROP_VALUE_TYPE = 0x0D00,
    PROP_TYPED_VALUE = 0x0D05,
    PROP_TAG_NAME = 0x1500,
    PROP_TAG_VALUE = 0x1501
};

} // namespace cdx

} // namespace tarvic
