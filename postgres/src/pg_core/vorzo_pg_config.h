// VorzoPgConfig: the configuration the database layer hands to the core:
// named settings (value texts) and tautomer rules, read from the
// configuration tables, overridden by index options, stored in block 1 of
// an index and pushed into a core session.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/red_black_string_map.h"
#include "base/red_black_tree.h"
#include "pg_common/vorzo_pg_data_processing.h"

// The access method's option record of an index: the server's varlena
// header, then the 18 integer options (below 0: not set).
struct VorzoPgIndexOptions
{
    int32_t vl_len_;
    int32_t treat_x_as_pseudoatom;
    int32_t ignore_closing_bond_direction_mismatch;
    int32_t ignore_stereocenter_errors;
    int32_t stereochemistry_bidirectional_mode;
    int32_t stereochemistry_detect_haworth_projection;
    int32_t ignore_cistrans_errors;
    int32_t allow_non_unique_dearomatization;
    int32_t zero_unknown_aromatic_hydrogens;
    int32_t reject_invalid_structures;
    int32_t ignore_bad_valence;
    int32_t use_chem_similarity;
    int32_t fp_ord_size;
    int32_t fp_any_size;
    int32_t fp_tau_size;
    int32_t fp_sim_size;
    int32_t sub_screening_max_bits;
    int32_t sim_screening_pass_mark;
    int32_t nthreads;
};

class VorzoPgConfig
{
public:
    typedef VorzoPgCommon::DataProcessing::Corrupted Error;
    // A setting whose value text cannot be read as an integer: a fault of
    // the configuration's value, not of the library.
    TARVIC_DECLARE_ERROR(SettingError, tarvic::Exception, "vorzo postgres config");
    typedef uintptr_t Datum;

    class TauParameter
    {
    public:
        TauParameter();
        ~TauParameter();
        void serialize(VorzoPgCommon::ByteReader* reader, VorzoPgCommon::ByteWriter* writer);

        tarvic::Array<char> beg;
        tarvic::Array<char> end;
    };

    VorzoPgConfig();
    ~VorzoPgConfig();

    VorzoPgConfig(const VorzoPgConfig&) = delete;
    VorzoPgConfig& operator=(const VorzoPgConfig&) = delete;

    // Replaces everything with the rows of the two tables in the schema;
    // a setting without a row takes its default (fillDefaults).
    void readDefaultConfig(const char* schemaName);
    // Each setting of the table of settings that has no entry gets one with
    // its default, so that a deleted row means the default, for the core
    // session and for the block 1 of a build alike.
    void fillDefaults();
    // fillDefaults for a configuration read from an index's block 1: a
    // build by an earlier library without a setting's row stored none for
    // it (on an empty table such a build went through), and its inserts
    // and searches take the default. The fingerprint's layout (the part
    // sizes and the chemical similarity switch) is left as stored, since
    // the index's records were made with what the core had then.
    void fillStoredDefaults();
    // Each index option of 0 or more replaces the setting of its name.
    void updateByIndexConfig(void* indexRelation);
    // The option fields themselves, as updateByIndexConfig applies them.
    void applyIndexOptions(const VorzoPgIndexOptions& options);

    void serialize(tarvic::Array<char>& out);
    // Replaces everything with the serialized form. Counts and lengths are
    // checked against the bytes left before anything is sized.
    void deserialize(const void* data, int length);

    // Pushes every setting (byte order of names) and every rule (ascending
    // number) into the current core session, in place of the rules it held;
    // the core's results for settings are ignored. The index's own keys
    // stay out of the core. A value that is no integer fails with
    // SettingError, naming the setting; so does a rule the core cannot
    // read, while check_rules is set.
    void setUpVorzoConfiguration();
    // setUpVorzoConfiguration, then the rules marked complete; a
    // SettingError carries the SQLSTATE 22023 (invalid_parameter_value).
    void setUpCoreSession();

    // Keys that an index keeps beside the core settings: the oids of its
    // shadow tables and the form of its records.
    static constexpr const char* SHADOW_TABLE_OID = "shadow_table_oid";
    static constexpr const char* SHADOW_HASH_TABLE_OID = "shadow_hash_table_oid";
    static constexpr const char* RECORD_FORM = "record_form";
    static bool isIndexKey(const char* name);

    // The form of the prepared records (fingerprints, compact records,
    // shadow rows) that this version writes and reads; it grows whenever
    // the preparation of a structure changes what is stored, so that an
    // index built by an earlier version is never searched or extended with
    // records of two forms. Form 2: written aromatic bonds are kekulized
    // before the model aromatizes. Form 3: a ring system whose only Kekule
    // form is quinoid is stored as that form, and reaction records keep the
    // configuration of ring double bonds. Form 4: compact records state the
    // hydrogen count of an aromatic carbon that has not the count its
    // neighbours imply (a ring radical), and a ring system written aromatic
    // whose Kekule forms the model all takes alike is stored with that
    // verdict. Form 5: a ring system written aromatic whose Kekule forms
    // the model takes differently keeps its written bonds whatever Kekule
    // form its atom order picks (benzocyclobutadiene stays aromatic).
    static constexpr int CURRENT_RECORD_FORM = 5;
    // Stores the current form (every build does).
    void setCurrentRecordForm();
    // The stored form; 1 for a configuration without the key (indexes
    // built before the forms were numbered).
    int getRecordForm();

    void replaceInsertParameter(Datum name, Datum value);
    void _replaceInsertTauParameter(Datum number, Datum begin, Datum end);
    // The same from plain values.
    void setParameter(const char* name, const char* value, int length);
    void setTauParameter(int number, const char* begin, const char* end);

    static void _toString(int value, tarvic::Array<char>& out);
    int _getNumericValue(int node);

    tarvic::RedBlackStringObjMap<tarvic::Array<char>> settings;
    tarvic::RedBlackObjMap<int, TauParameter> tautomer_rules;
    // Set unless the configuration came from an index's block 1: an index
    // built while unreadable rules were passed over keeps them, and pushes
    // them as no rule, so that it answers as it did.
    bool check_rules;
};
