-- Install script of the vorzo extension.
\echo Use "CREATE EXTENSION vorzo" to load this file. \quit

-- Every role may call the extension's functions and read its configuration.
GRANT USAGE ON SCHEMA @extschema@ TO PUBLIC;

CREATE FUNCTION getversion() RETURNS text
    AS 'MODULE_PATHNAME', 'getversion'
    LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION getversion() IS 'release string of the vorzo library';

CREATE FUNCTION _internal_func_check(integer) RETURNS boolean
    AS 'MODULE_PATHNAME', '_internal_func_check'
    LANGUAGE C VOLATILE STRICT PARALLEL UNSAFE;
COMMENT ON FUNCTION _internal_func_check(integer) IS
    'true once for the library''s current internal-call token, which is drawn again after every check';

-- The configuration of the functions in this schema and of the indexes
-- built on its operator classes: one setting per row, later rows of the
-- same name replacing earlier ones. The rows carry the names of the index
-- options, so that an option set on an index replaces its row there.
CREATE TABLE vorzo_config (cname text, cvalue text);
COMMENT ON TABLE vorzo_config IS 'settings of the vorzo functions and indexes (name, integer value text)';
INSERT INTO vorzo_config (cname, cvalue) VALUES
    ('treat_x_as_pseudoatom', '0'),
    ('ignore_closing_bond_direction_mismatch', '0'),
    ('ignore_stereocenter_errors', '0'),
    ('stereochemistry_bidirectional_mode', '0'),
    ('stereochemistry_detect_haworth_projection', '0'),
    ('ignore_cistrans_errors', '0'),
    ('allow_non_unique_dearomatization', '0'),
    ('zero_unknown_aromatic_hydrogens', '0'),
    ('reject_invalid_structures', '0'),
    ('ignore_bad_valence', '0'),
    ('fp_ord_size', '25'),
    ('fp_any_size', '15'),
    ('fp_tau_size', '10'),
    ('fp_sim_size', '8'),
    ('sub_screening_max_bits', '8'),
    ('sim_screening_pass_mark', '128'),
    ('use_chem_similarity', '0'),
    ('timeout', '60000'),
    ('nthreads', '-1');

CREATE TABLE vorzo_tau_config (rule_idx integer, tau_beg text, tau_end text);
COMMENT ON TABLE vorzo_tau_config IS 'tautomer rules of the vorzo functions and indexes (number, begin and end atoms)';
INSERT INTO vorzo_tau_config (rule_idx, tau_beg, tau_end) VALUES
    (1, 'N,O,P,S,As,Se,Sb,Te', 'N,O,P,S,As,Se,Sb,Te'),
    (2, '0C', 'N,O,P,S'),
    (3, '1C', 'N,O');

REVOKE ALL ON vorzo_config, vorzo_tau_config FROM PUBLIC;
GRANT SELECT ON vorzo_config, vorzo_tau_config TO PUBLIC;

-- Query values of the search operators: a query structure with its option
-- text, a gross formula with its comparison sign, a similarity range.
CREATE TYPE sub AS (query text, options text);
CREATE TYPE exact AS (query text, options text);
CREATE TYPE smarts AS (query text, options text);
CREATE TYPE rsub AS (query text, options text);
CREATE TYPE rexact AS (query text, options text);
CREATE TYPE rsmarts AS (query text, options text);
CREATE TYPE gross AS (sign text, formula text);
CREATE TYPE sim AS (min_bound float4, max_bound float4, query text, options text);
COMMENT ON TYPE sub IS 'substructure query: structure and options (AFF, CONF, RES, or TAU words)';
COMMENT ON TYPE exact IS 'exact query: structure and conditions (ELE, MAS, STE, FRA, ALL, NONE, or TAU words)';
COMMENT ON TYPE smarts IS 'SMARTS query: pattern and options';
COMMENT ON TYPE rsub IS 'reaction substructure query: reaction and options';
COMMENT ON TYPE rexact IS 'exact reaction query: reaction and flags (ALL, NONE, ...)';
COMMENT ON TYPE rsmarts IS 'reaction SMARTS query: pattern and options';
COMMENT ON TYPE gross IS 'gross formula query: sign (=, <=, >=) and formula';
COMMENT ON TYPE sim IS 'similarity query: score range (both bounds inclusive), structure and metric';

-- The mass bound of the mass operators: its text as written, read as a
-- number (with anything after it, such as a unit, ignored) when compared.
CREATE TYPE mass;
CREATE FUNCTION _mass_in(cstring) RETURNS mass
    AS 'MODULE_PATHNAME', '_mass_in'
    LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION _mass_in(cstring) IS 'input of the mass type: the text unchanged';
CREATE FUNCTION _mass_out(mass) RETURNS cstring
    AS 'MODULE_PATHNAME', '_mass_out'
    LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION _mass_out(mass) IS 'output of the mass type: the text unchanged';
CREATE TYPE mass (INPUT = _mass_in, OUTPUT = _mass_out, INTERNALLENGTH = -2, ALIGNMENT = char);
COMMENT ON TYPE mass IS 'mass bound of the operators @< and @>: a number, optionally followed by a unit';
