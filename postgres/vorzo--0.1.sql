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

-- The settings the library reads from vorzo_config, with their defaults and
-- the least and greatest value a row may hold; the library keeps this
-- table, and a setting without a row is its default.
CREATE FUNCTION _config_settings(OUT cname text, OUT cvalue text, OUT minimum integer, OUT maximum integer)
    RETURNS SETOF record
    AS 'MODULE_PATHNAME', '_config_settings'
    LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 19;
COMMENT ON FUNCTION _config_settings() IS
    'the settings of vorzo_config: name, default value and the range of a row''s value';
CREATE FUNCTION _config_setting_check(cname text, cvalue text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_config_setting_check'
    LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION _config_setting_check(text, text) IS
    'true for a row of vorzo_config that names a setting and holds a value in its range; an error (22023) otherwise';

-- The configuration of the functions in this schema and of the indexes
-- built on its operator classes: one setting per row, and an INSERT of a
-- name that has a row replaces that row (the trigger below), so that a
-- restore's rows replace the ones CREATE EXTENSION made. The rows carry the
-- names of the index options, so that an option set on an index replaces
-- its row there. Every value is an integer, and every row names a setting
-- and holds a value in its range: a row that is none is refused when it is
-- written, not when a search or build first reads it. The integer check
-- comes first (the server checks constraints in the order of their names).
CREATE TABLE vorzo_config (cname text PRIMARY KEY, cvalue text,
    CONSTRAINT vorzo_config_cvalue_integer CHECK (
        CASE WHEN cvalue ~ '^[+-]?[0-9]{1,10}$'
             THEN cvalue::bigint BETWEEN -2147483648 AND 2147483647
             ELSE false END),
    CONSTRAINT vorzo_config_setting CHECK (@extschema@._config_setting_check(cname, cvalue)));
COMMENT ON TABLE vorzo_config IS 'settings of the vorzo functions and indexes (name, integer value text)';
INSERT INTO vorzo_config (cname, cvalue) SELECT cname, cvalue FROM _config_settings();

CREATE TABLE vorzo_tau_config (rule_idx integer PRIMARY KEY, tau_beg text, tau_end text);
COMMENT ON TABLE vorzo_tau_config IS 'tautomer rules of the vorzo functions and indexes (number, begin and end atoms)';
INSERT INTO vorzo_tau_config (rule_idx, tau_beg, tau_end) VALUES
    (1, 'N,O,P,S,As,Se,Sb,Te', 'N,O,P,S,As,Se,Sb,Te'),
    (2, '0C', 'N,O,P,S'),
    (3, '1C', 'N,O');

-- The rows CREATE EXTENSION put into the two tables. A dump keeps of the
-- configuration what the owner changed: the rows of the two tables that
-- differ from their defaults, and, as rows of these tables, the defaults
-- the owner deleted. A restore runs CREATE EXTENSION first, which makes the
-- defaults anew; a restored row then replaces the default of its name, and
-- a restored row of these tables deletes the setting or rule it names
-- again, so that the restored configuration is the dumped one, also when a
-- restore runs a second time over the same database.
CREATE TABLE vorzo_config_defaults (cname text PRIMARY KEY, cvalue text NOT NULL);
COMMENT ON TABLE vorzo_config_defaults IS 'the rows of vorzo_config as CREATE EXTENSION made them (not to be changed)';
INSERT INTO vorzo_config_defaults SELECT cname, cvalue FROM vorzo_config;
CREATE TABLE vorzo_tau_config_defaults (rule_idx integer PRIMARY KEY, tau_beg text, tau_end text);
COMMENT ON TABLE vorzo_tau_config_defaults IS 'the rows of vorzo_tau_config as CREATE EXTENSION made them (not to be changed)';
INSERT INTO vorzo_tau_config_defaults SELECT rule_idx, tau_beg, tau_end FROM vorzo_tau_config;

-- An inserted row replaces the row of its name (or rule number). Sessions
-- that insert the same name at once take turns, so that the later one's
-- DELETE sees the row the earlier one committed and replaces it (under
-- READ COMMITTED) instead of both finding no row and one failing on the
-- primary key. They take turns on the row of that name, locked FOR UPDATE
-- to the end of the transaction: the lock of one name does not hold up the
-- writers of another, and the DELETE, a statement of its own, runs after
-- the wait and sees what the earlier writer committed. A name without a row
-- has no row to lock: its writers take turns on a lock of the table in
-- SHARE UPDATE EXCLUSIVE mode, which conflicts with itself but not with the
-- ROW EXCLUSIVE lock the INSERT already holds, nor with reads and UPDATEs.
-- Both locks need more than the right to read the table (a row lock needs
-- UPDATE rights; LOCK TABLE in that mode UPDATE, DELETE or TRUNCATE
-- rights), so a role that may only read it cannot take them and make the
-- owner's writes wait. The trigger functions run with a search path of
-- their own, so that a caller's path cannot redirect a name or operator in
-- them.
CREATE FUNCTION _config_row_replaces() RETURNS trigger LANGUAGE plpgsql VOLATILE PARALLEL UNSAFE
    SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF TG_TABLE_NAME = 'vorzo_config' THEN
        PERFORM FROM @extschema@.vorzo_config WHERE cname = NEW.cname FOR UPDATE;
        IF NOT FOUND THEN
            LOCK TABLE @extschema@.vorzo_config IN SHARE UPDATE EXCLUSIVE MODE;
        END IF;
        DELETE FROM @extschema@.vorzo_config WHERE cname = NEW.cname;
    ELSE
        PERFORM FROM @extschema@.vorzo_tau_config WHERE rule_idx = NEW.rule_idx FOR UPDATE;
        IF NOT FOUND THEN
            LOCK TABLE @extschema@.vorzo_tau_config IN SHARE UPDATE EXCLUSIVE MODE;
        END IF;
        DELETE FROM @extschema@.vorzo_tau_config WHERE rule_idx = NEW.rule_idx;
    END IF;
    RETURN NEW;
END $$;
COMMENT ON FUNCTION _config_row_replaces() IS 'trigger: an inserted configuration row replaces the row of its name';
CREATE TRIGGER vorzo_config_row_replaces BEFORE INSERT ON vorzo_config
    FOR EACH ROW EXECUTE FUNCTION _config_row_replaces();
CREATE TRIGGER vorzo_tau_config_row_replaces BEFORE INSERT ON vorzo_tau_config
    FOR EACH ROW EXECUTE FUNCTION _config_row_replaces();

-- A row inserted into a defaults table (by a restore) names a default the
-- owner had deleted: it is deleted again. The defaults stay as they are.
CREATE FUNCTION _config_default_deleted() RETURNS trigger LANGUAGE plpgsql VOLATILE PARALLEL UNSAFE
    SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF TG_TABLE_NAME = 'vorzo_config_defaults' THEN
        DELETE FROM @extschema@.vorzo_config WHERE cname = NEW.cname;
    ELSE
        DELETE FROM @extschema@.vorzo_tau_config WHERE rule_idx = NEW.rule_idx;
    END IF;
    RETURN NULL;
END $$;
COMMENT ON FUNCTION _config_default_deleted() IS 'trigger: a restored deletion of a default configuration row';
CREATE TRIGGER vorzo_config_default_deleted BEFORE INSERT ON vorzo_config_defaults
    FOR EACH ROW EXECUTE FUNCTION _config_default_deleted();
CREATE TRIGGER vorzo_tau_config_default_deleted BEFORE INSERT ON vorzo_tau_config_defaults
    FOR EACH ROW EXECUTE FUNCTION _config_default_deleted();

-- What a dump keeps (pg_dump runs the conditions with an empty search
-- path, so every name in them is qualified; NULL values compare as equal).
SELECT pg_catalog.pg_extension_config_dump('vorzo_config',
    'WHERE NOT EXISTS (SELECT FROM @extschema@.vorzo_config_defaults d'
    ' WHERE (d.cname, d.cvalue) IS NOT DISTINCT FROM (vorzo_config.cname, vorzo_config.cvalue))');
SELECT pg_catalog.pg_extension_config_dump('vorzo_tau_config',
    'WHERE NOT EXISTS (SELECT FROM @extschema@.vorzo_tau_config_defaults d'
    ' WHERE (d.rule_idx, d.tau_beg, d.tau_end) IS NOT DISTINCT FROM'
    ' (vorzo_tau_config.rule_idx, vorzo_tau_config.tau_beg, vorzo_tau_config.tau_end))');
SELECT pg_catalog.pg_extension_config_dump('vorzo_config_defaults',
    'WHERE NOT EXISTS (SELECT FROM @extschema@.vorzo_config c WHERE c.cname = vorzo_config_defaults.cname)');
SELECT pg_catalog.pg_extension_config_dump('vorzo_tau_config_defaults',
    'WHERE NOT EXISTS (SELECT FROM @extschema@.vorzo_tau_config c'
    ' WHERE c.rule_idx = vorzo_tau_config_defaults.rule_idx)');

REVOKE ALL ON vorzo_config, vorzo_tau_config, vorzo_config_defaults, vorzo_tau_config_defaults FROM PUBLIC;
GRANT SELECT ON vorzo_config, vorzo_tau_config, vorzo_config_defaults, vorzo_tau_config_defaults TO PUBLIC;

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

-- The mass bound of the mass operators: its text as written, read as one
-- decimal number when compared (a text that is none fails the comparison).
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
COMMENT ON TYPE mass IS 'mass bound of the operators @< and @>: a decimal number, blanks allowed around it';
-- Row-by-row molecule matching: one target (a text in any molecule notation,
-- or a bytea such as a compact container) against one query. A target that
-- cannot be read gives NULL and a WARNING; a query that cannot be prepared
-- is an ERROR. The functions read the configuration tables, so they are
-- STABLE; they are PARALLEL SAFE: a parallel worker reads the tables and
-- keeps a core session of its own, and its warnings reach the leader. The
-- calls at one call site of a statement share one core session and prepare
-- their query once. Their COST is what one call takes, in the planner's
-- unit of an operator call (cpu_operator_cost): measured row by row over
-- the 5,000 NCI structures against a scan of plain integers, one call takes
-- 17 to 76 microseconds (3000 to 8000 units), most of it reading the
-- target's text.
-- getsimilarity is IMMUTABLE, as the operators are (see there), so that a
-- ranking by it goes to the servers of foreign tables with the search.
CREATE FUNCTION _sub_internal(query text, target text, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_sub_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 5000;
CREATE FUNCTION _sub_internal(query text, target bytea, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_sub_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 5000;
COMMENT ON FUNCTION _sub_internal(text, text, text) IS 'whether the query is a substructure of the target';
COMMENT ON FUNCTION _sub_internal(text, bytea, text) IS 'whether the query is a substructure of the target';

CREATE FUNCTION _smarts_internal(query text, target text, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_smarts_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 4000;
CREATE FUNCTION _smarts_internal(query text, target bytea, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_smarts_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 4000;
COMMENT ON FUNCTION _smarts_internal(text, text, text) IS 'whether the SMARTS pattern matches the target';
COMMENT ON FUNCTION _smarts_internal(text, bytea, text) IS 'whether the SMARTS pattern matches the target';

CREATE FUNCTION _exact_internal(query text, target text, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_exact_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 4000;
CREATE FUNCTION _exact_internal(query text, target bytea, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_exact_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 4000;
COMMENT ON FUNCTION _exact_internal(text, text, text) IS 'whether the target is the query molecule (or one of its tautomers)';
COMMENT ON FUNCTION _exact_internal(text, bytea, text) IS 'whether the target is the query molecule (or one of its tautomers)';

CREATE FUNCTION getsimilarity(target text, query text, options text) RETURNS real
    AS 'MODULE_PATHNAME', 'getsimilarity' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 8000;
CREATE FUNCTION getsimilarity(target bytea, query text, options text) RETURNS real
    AS 'MODULE_PATHNAME', 'getsimilarity' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 8000;
COMMENT ON FUNCTION getsimilarity(text, text, text) IS 'fingerprint similarity of target and query (metric: tanimoto, tversky [a b], euclid-sub)';
COMMENT ON FUNCTION getsimilarity(bytea, text, text) IS 'fingerprint similarity of target and query (metric: tanimoto, tversky [a b], euclid-sub)';

CREATE FUNCTION _sim_internal(min_bound real, max_bound real, query text, target text, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_sim_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 8000;
CREATE FUNCTION _sim_internal(min_bound real, max_bound real, query text, target bytea, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_sim_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 8000;
COMMENT ON FUNCTION _sim_internal(real, real, text, text, text) IS 'whether the similarity lies within the bounds, both inclusive';
COMMENT ON FUNCTION _sim_internal(real, real, text, bytea, text) IS 'whether the similarity lies within the bounds, both inclusive';

CREATE FUNCTION _gross_internal(sign text, formula text, target text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_gross_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 3000;
CREATE FUNCTION _gross_internal(sign text, formula text, target bytea) RETURNS boolean
    AS 'MODULE_PATHNAME', '_gross_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 3000;
COMMENT ON FUNCTION _gross_internal(text, text, text) IS 'whether the target''s gross formula is equal to (=), at least (>=) or at most (<=) the formula';
COMMENT ON FUNCTION _gross_internal(text, text, bytea) IS 'whether the target''s gross formula is equal to (=), at least (>=) or at most (<=) the formula';

CREATE FUNCTION _match_mass_less(target text, bound mass) RETURNS boolean
    AS 'MODULE_PATHNAME', '_match_mass_less' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 3000;
CREATE FUNCTION _match_mass_less(target bytea, bound mass) RETURNS boolean
    AS 'MODULE_PATHNAME', '_match_mass_less' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 3000;
COMMENT ON FUNCTION _match_mass_less(text, mass) IS 'whether the molecular weight is below the bound';
COMMENT ON FUNCTION _match_mass_less(bytea, mass) IS 'whether the molecular weight is below the bound';

CREATE FUNCTION _match_mass_great(target text, bound mass) RETURNS boolean
    AS 'MODULE_PATHNAME', '_match_mass_great' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 3000;
CREATE FUNCTION _match_mass_great(target bytea, bound mass) RETURNS boolean
    AS 'MODULE_PATHNAME', '_match_mass_great' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 3000;
COMMENT ON FUNCTION _match_mass_great(text, mass) IS 'whether the molecular weight is above the bound';
COMMENT ON FUNCTION _match_mass_great(bytea, mass) IS 'whether the molecular weight is above the bound';

-- Row-by-row reaction matching: one target (a text in any reaction
-- notation, or a bytea such as a compact container) against one query. A
-- target that cannot be read gives NULL and a WARNING; a query that cannot
-- be prepared is an ERROR. The functions read the configuration tables, so
-- they are STABLE, and PARALLEL SAFE as the molecule functions are.
CREATE FUNCTION _rsub_internal(query text, target text, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_rsub_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 5000;
CREATE FUNCTION _rsub_internal(query text, target bytea, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_rsub_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 5000;
COMMENT ON FUNCTION _rsub_internal(text, text, text) IS 'whether the query reaction is a substructure of the target reaction';
COMMENT ON FUNCTION _rsub_internal(text, bytea, text) IS 'whether the query reaction is a substructure of the target reaction';

CREATE FUNCTION _rsmarts_internal(query text, target text, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_rsmarts_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 5000;
CREATE FUNCTION _rsmarts_internal(query text, target bytea, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_rsmarts_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 5000;
COMMENT ON FUNCTION _rsmarts_internal(text, text, text) IS 'whether the reaction SMARTS pattern matches the target reaction';
COMMENT ON FUNCTION _rsmarts_internal(text, bytea, text) IS 'whether the reaction SMARTS pattern matches the target reaction';

CREATE FUNCTION _rexact_internal(query text, target text, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_rexact_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 5000;
CREATE FUNCTION _rexact_internal(query text, target bytea, options text) RETURNS boolean
    AS 'MODULE_PATHNAME', '_rexact_internal' LANGUAGE C STRICT STABLE PARALLEL SAFE COST 5000;
COMMENT ON FUNCTION _rexact_internal(text, text, text) IS 'whether the target is the query reaction under the flags (ALL, NONE, ...)';
COMMENT ON FUNCTION _rexact_internal(text, bytea, text) IS 'whether the target is the query reaction under the flags (ALL, NONE, ...)';
-- The operators' procedures, in C: a body in SQL would be inlined by the
-- planner and hide the operator from an index.
-- They are IMMUTABLE, although they read the configuration tables, because
-- postgres_fdw sends a condition to a remote server only when all its
-- functions are IMMUTABLE: a search of a table partitioned over foreign
-- tables on other servers runs there, through their indexes, and not on
-- the server that has the foreign tables. The configuration is the
-- database's, changed only by the extension's owner, as a text search
-- configuration is; what IMMUTABLE gives up is that a change of it is not
-- seen by a call the planner has already folded (all arguments constant)
-- or by a stored value computed before it.
CREATE FUNCTION matchsub(text, sub) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchsub' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 5000;
CREATE FUNCTION matchexact(text, exact) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchexact' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 4000;
CREATE FUNCTION matchsmarts(text, smarts) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchsmarts' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 4000;
CREATE FUNCTION matchgross(text, gross) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchgross' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 3000;
CREATE FUNCTION matchsim(text, sim) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchsim' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 8000;
CREATE FUNCTION matchmassless(text, mass) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchmassless' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 3000;
CREATE FUNCTION matchmassgreat(text, mass) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchmassgreat' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 3000;
CREATE FUNCTION matchrsub(text, rsub) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchrsub' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 5000;
CREATE FUNCTION matchrexact(text, rexact) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchrexact' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 5000;
CREATE FUNCTION matchrsmarts(text, rsmarts) RETURNS boolean
    AS 'MODULE_PATHNAME', 'matchrsmarts' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE COST 5000;
COMMENT ON FUNCTION matchrsub(text, rsub) IS 'procedure of the operator @ (text, rsub)';
COMMENT ON FUNCTION matchrexact(text, rexact) IS 'procedure of the operator @ (text, rexact)';
COMMENT ON FUNCTION matchrsmarts(text, rsmarts) IS 'procedure of the operator @ (text, rsmarts)';
COMMENT ON FUNCTION matchsub(text, sub) IS 'procedure of the operator @ (text, sub)';
COMMENT ON FUNCTION matchexact(text, exact) IS 'procedure of the operator @ (text, exact)';
COMMENT ON FUNCTION matchsmarts(text, smarts) IS 'procedure of the operator @ (text, smarts)';
COMMENT ON FUNCTION matchgross(text, gross) IS 'procedure of the operator @ (text, gross)';
COMMENT ON FUNCTION matchsim(text, sim) IS 'procedure of the operator @ (text, sim)';
COMMENT ON FUNCTION matchmassless(text, mass) IS 'procedure of the operator @< (text, mass)';
COMMENT ON FUNCTION matchmassgreat(text, mass) IS 'procedure of the operator @> (text, mass)';

-- The share of rows an operator keeps, for the planner: for a substructure
-- query from the number of bits its screening fingerprint sets, else a
-- fixed share per kind of search (see vorzo_matchsel in the library).
CREATE FUNCTION _match_selectivity(internal, oid, internal, integer) RETURNS float8
    AS 'MODULE_PATHNAME', 'vorzo_matchsel' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION _match_selectivity(internal, oid, internal, integer) IS
    'restriction selectivity of the search operators';

CREATE OPERATOR @ (LEFTARG = text, RIGHTARG = sub, PROCEDURE = matchsub, RESTRICT = _match_selectivity);
CREATE OPERATOR @ (LEFTARG = text, RIGHTARG = exact, PROCEDURE = matchexact, RESTRICT = _match_selectivity);
CREATE OPERATOR @ (LEFTARG = text, RIGHTARG = smarts, PROCEDURE = matchsmarts, RESTRICT = _match_selectivity);
CREATE OPERATOR @ (LEFTARG = text, RIGHTARG = gross, PROCEDURE = matchgross, RESTRICT = _match_selectivity);
CREATE OPERATOR @ (LEFTARG = text, RIGHTARG = sim, PROCEDURE = matchsim, RESTRICT = _match_selectivity);
CREATE OPERATOR @< (LEFTARG = text, RIGHTARG = mass, PROCEDURE = matchmassless, RESTRICT = _match_selectivity);
CREATE OPERATOR @> (LEFTARG = text, RIGHTARG = mass, PROCEDURE = matchmassgreat, RESTRICT = _match_selectivity);
COMMENT ON OPERATOR @ (text, sub) IS 'the molecule contains the substructure';
COMMENT ON OPERATOR @ (text, exact) IS 'the molecule is the query molecule';
COMMENT ON OPERATOR @ (text, smarts) IS 'the molecule matches the SMARTS pattern';
COMMENT ON OPERATOR @ (text, gross) IS 'the molecule''s gross formula meets the condition';
COMMENT ON OPERATOR @ (text, sim) IS 'the molecule''s similarity to the query lies within the bounds';
COMMENT ON OPERATOR @< (text, mass) IS 'the molecular weight is below the bound';
COMMENT ON OPERATOR @> (text, mass) IS 'the molecular weight is above the bound';
CREATE OPERATOR @ (LEFTARG = text, RIGHTARG = rsub, PROCEDURE = matchrsub, RESTRICT = _match_selectivity);
CREATE OPERATOR @ (LEFTARG = text, RIGHTARG = rexact, PROCEDURE = matchrexact, RESTRICT = _match_selectivity);
CREATE OPERATOR @ (LEFTARG = text, RIGHTARG = rsmarts, PROCEDURE = matchrsmarts, RESTRICT = _match_selectivity);
COMMENT ON OPERATOR @ (text, rsub) IS 'the reaction contains the query reaction';
COMMENT ON OPERATOR @ (text, rexact) IS 'the reaction is the query reaction';
COMMENT ON OPERATOR @ (text, rsmarts) IS 'the reaction matches the reaction SMARTS pattern';

-- Molecule conversions and descriptors: one structure (a text in any
-- molecule notation, or a bytea such as a compact container) to another
-- notation or a descriptor. A failed conversion is an ERROR when the
-- setting reject_invalid_structures is above 0, else a WARNING and NULL.
-- cansmiles is IMMUTABLE, as the operators are (see there), so that it goes
-- to the servers of foreign tables with a search that groups or orders by it.
CREATE FUNCTION smiles(text) RETURNS text AS 'MODULE_PATHNAME', 'smiles' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION smiles(bytea) RETURNS text AS 'MODULE_PATHNAME', 'smiles' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION smiles(text) IS 'SMILES of the molecule';
COMMENT ON FUNCTION smiles(bytea) IS 'SMILES of the molecule';

CREATE FUNCTION cansmiles(text) RETURNS text AS 'MODULE_PATHNAME', 'cansmiles' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION cansmiles(bytea) RETURNS text AS 'MODULE_PATHNAME', 'cansmiles' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;
COMMENT ON FUNCTION cansmiles(text) IS 'canonical SMILES of the molecule, aromatized';
COMMENT ON FUNCTION cansmiles(bytea) IS 'canonical SMILES of the molecule, aromatized';

CREATE FUNCTION molfile(text) RETURNS text AS 'MODULE_PATHNAME', 'molfile' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION molfile(bytea) RETURNS text AS 'MODULE_PATHNAME', 'molfile' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION molfile(text) IS 'molfile of the molecule';
COMMENT ON FUNCTION molfile(bytea) IS 'molfile of the molecule';

CREATE FUNCTION cml(text) RETURNS text AS 'MODULE_PATHNAME', 'cml' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION cml(bytea) RETURNS text AS 'MODULE_PATHNAME', 'cml' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION cml(text) IS 'CML of the molecule';
COMMENT ON FUNCTION cml(bytea) IS 'CML of the molecule';

CREATE FUNCTION checkmolecule(text) RETURNS text
    AS 'MODULE_PATHNAME', 'checkmolecule' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION checkmolecule(bytea) RETURNS text
    AS 'MODULE_PATHNAME', 'checkmolecule' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION checkmolecule(text) IS 'NULL for a molecule that loads and is consistent, else the problem';
COMMENT ON FUNCTION checkmolecule(bytea) IS 'NULL for a molecule that loads and is consistent, else the problem';

CREATE FUNCTION gross(text) RETURNS text AS 'MODULE_PATHNAME', 'gross' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION gross(bytea) RETURNS text AS 'MODULE_PATHNAME', 'gross' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION gross(text) IS 'gross formula of the molecule';
COMMENT ON FUNCTION gross(bytea) IS 'gross formula of the molecule';

CREATE FUNCTION getweight(text, text) RETURNS float8
    AS 'MODULE_PATHNAME', 'getweight' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION getweight(bytea, text) RETURNS float8
    AS 'MODULE_PATHNAME', 'getweight' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION getweight(text, text) IS 'mass of the molecule: molecular-weight (or empty), most-abundant-mass or monoisotopic-mass';
COMMENT ON FUNCTION getweight(bytea, text) IS 'mass of the molecule: molecular-weight (or empty), most-abundant-mass or monoisotopic-mass';

CREATE FUNCTION getmass(text) RETURNS float8 AS 'MODULE_PATHNAME', 'getmass' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION getmass(bytea) RETURNS float8 AS 'MODULE_PATHNAME', 'getmass' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION getmass(text) IS 'molecular weight of the molecule';
COMMENT ON FUNCTION getmass(bytea) IS 'molecular weight of the molecule';

CREATE FUNCTION fingerprint(text, text) RETURNS bytea
    AS 'MODULE_PATHNAME', 'fingerprint' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION fingerprint(bytea, text) RETURNS bytea
    AS 'MODULE_PATHNAME', 'fingerprint' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION fingerprint(text, text) IS 'fingerprint of the molecule: sim (or empty), sub, sub-res, sub-tau or full';
COMMENT ON FUNCTION fingerprint(bytea, text) IS 'fingerprint of the molecule: sim (or empty), sub, sub-res, sub-tau or full';

CREATE FUNCTION compactmolecule(text, boolean) RETURNS bytea
    AS 'MODULE_PATHNAME', 'compactmolecule' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION compactmolecule(bytea, boolean) RETURNS bytea
    AS 'MODULE_PATHNAME', 'compactmolecule' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION compactmolecule(text, boolean) IS 'compact container of the molecule, with its coordinates when asked';
COMMENT ON FUNCTION compactmolecule(bytea, boolean) IS 'compact container of the molecule, with its coordinates when asked';

CREATE FUNCTION inchi(text, text) RETURNS text AS 'MODULE_PATHNAME', 'inchi' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION inchi(bytea, text) RETURNS text AS 'MODULE_PATHNAME', 'inchi' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION inchi(text, text) IS 'InChI of the molecule, made with the InChI options given';
COMMENT ON FUNCTION inchi(bytea, text) IS 'InChI of the molecule, made with the InChI options given';

CREATE FUNCTION inchikey(text) RETURNS text AS 'MODULE_PATHNAME', 'inchikey' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION inchikey(text) IS 'InChIKey of an InChI text';

CREATE FUNCTION standardize(text, text) RETURNS text
    AS 'MODULE_PATHNAME', 'standardize' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION standardize(bytea, text) RETURNS text
    AS 'MODULE_PATHNAME', 'standardize' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION standardize(text, text) IS 'molfile of the molecule standardized by the option words';
COMMENT ON FUNCTION standardize(bytea, text) IS 'molfile of the molecule standardized by the option words';

-- Reaction conversions, under the same rule.
CREATE FUNCTION aam(text, text) RETURNS text AS 'MODULE_PATHNAME', 'aam' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION aam(bytea, text) RETURNS text AS 'MODULE_PATHNAME', 'aam' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION aam(text, text) IS 'rxnfile of the reaction with its atom mapping: discard, alter or keep (the mapper''s modes) or clear';
COMMENT ON FUNCTION aam(bytea, text) IS 'rxnfile of the reaction with its atom mapping: discard, alter or keep (the mapper''s modes) or clear';

CREATE FUNCTION rxnfile(text) RETURNS text AS 'MODULE_PATHNAME', 'rxnfile' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION rxnfile(bytea) RETURNS text AS 'MODULE_PATHNAME', 'rxnfile' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION rxnfile(text) IS 'rxnfile of the reaction';
COMMENT ON FUNCTION rxnfile(bytea) IS 'rxnfile of the reaction';

CREATE FUNCTION rcml(text) RETURNS text AS 'MODULE_PATHNAME', 'rcml' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION rcml(bytea) RETURNS text AS 'MODULE_PATHNAME', 'rcml' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION rcml(text) IS 'CML of the reaction';
COMMENT ON FUNCTION rcml(bytea) IS 'CML of the reaction';

CREATE FUNCTION checkreaction(text) RETURNS text
    AS 'MODULE_PATHNAME', 'checkreaction' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION checkreaction(bytea) RETURNS text
    AS 'MODULE_PATHNAME', 'checkreaction' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION checkreaction(text) IS 'NULL for a reaction that loads and is consistent, else the problem';
COMMENT ON FUNCTION checkreaction(bytea) IS 'NULL for a reaction that loads and is consistent, else the problem';

CREATE FUNCTION rsmiles(text) RETURNS text AS 'MODULE_PATHNAME', 'rsmiles' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION rsmiles(bytea) RETURNS text AS 'MODULE_PATHNAME', 'rsmiles' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION rsmiles(text) IS 'reaction SMILES of the reaction';
COMMENT ON FUNCTION rsmiles(bytea) IS 'reaction SMILES of the reaction';

CREATE FUNCTION rfingerprint(text, text) RETURNS bytea
    AS 'MODULE_PATHNAME', 'rfingerprint' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION rfingerprint(bytea, text) RETURNS bytea
    AS 'MODULE_PATHNAME', 'rfingerprint' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION rfingerprint(text, text) IS 'fingerprint of the reaction: sim (or empty), sub or full';
COMMENT ON FUNCTION rfingerprint(bytea, text) IS 'fingerprint of the reaction: sim (or empty), sub or full';

CREATE FUNCTION compactreaction(text, boolean) RETURNS bytea
    AS 'MODULE_PATHNAME', 'compactreaction' LANGUAGE C STRICT STABLE PARALLEL SAFE;
CREATE FUNCTION compactreaction(bytea, boolean) RETURNS bytea
    AS 'MODULE_PATHNAME', 'compactreaction' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION compactreaction(text, boolean) IS 'compact container of the reaction, with its coordinates when asked';
COMMENT ON FUNCTION compactreaction(bytea, boolean) IS 'compact container of the reaction, with its coordinates when asked';

-- The index access method: molecule and reaction indexes over text
-- columns, and the operator classes of the search operators. Support
-- function 1 of an operator class tells a build which kind of index it
-- makes.
CREATE FUNCTION vorzo_handler(internal) RETURNS index_am_handler
    AS 'MODULE_PATHNAME', 'vorzo_handler'
    LANGUAGE C VOLATILE STRICT PARALLEL UNSAFE;
COMMENT ON FUNCTION vorzo_handler(internal) IS 'routine table of the vorzo index access method';

CREATE ACCESS METHOD vorzo TYPE INDEX HANDLER vorzo_handler;
COMMENT ON ACCESS METHOD vorzo IS 'index of molecules and reactions: fingerprint screening and shadow tables';

CREATE FUNCTION vorzo_costestimate(internal, internal, internal, internal, internal, internal, internal)
    RETURNS void
    AS 'MODULE_PATHNAME', 'vorzo_costestimate'
    LANGUAGE C VOLATILE STRICT PARALLEL UNSAFE;
COMMENT ON FUNCTION vorzo_costestimate(internal, internal, internal, internal, internal, internal, internal) IS
    'cost estimate of a vorzo index scan (the access method itself uses its own callback)';

CREATE OPERATOR CLASS molecule_ops DEFAULT FOR TYPE text USING vorzo AS
    OPERATOR 1 @ (text, sub),
    OPERATOR 2 @ (text, exact),
    OPERATOR 3 @ (text, smarts),
    OPERATOR 4 @ (text, gross),
    OPERATOR 5 @< (text, mass),
    OPERATOR 6 @> (text, mass),
    OPERATOR 7 @ (text, sim),
    FUNCTION 1 matchsub(text, sub);
COMMENT ON OPERATOR CLASS molecule_ops USING vorzo IS
    'molecule index: substructure, exact, SMARTS, gross formula, mass and similarity search';

CREATE OPERATOR CLASS reaction_ops FOR TYPE text USING vorzo AS
    OPERATOR 1 @ (text, rsub),
    OPERATOR 2 @ (text, rexact),
    OPERATOR 3 @ (text, rsmarts),
    FUNCTION 1 matchrsub(text, rsub);
COMMENT ON OPERATOR CLASS reaction_ops USING vorzo IS 'reaction index: substructure, exact and SMARTS search';

-- Administration: whole files on the server, the name carried by a
-- structure, the profiling statistics of the backend's core session,
-- structure files imported into and exported from tables, and index
-- statistics. The file functions refuse roles without the privileges of
-- pg_read_server_files (reading) or pg_write_server_files (writing), as
-- COPY from and to a file does; they are not STRICT, so that a NULL name
-- is reported as an error naming the argument.
CREATE FUNCTION filetotext(path text) RETURNS text
    AS 'MODULE_PATHNAME', 'filetotext' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION filetotext(text) IS 'the whole content of a file on the server, as text';
CREATE FUNCTION filetoblob(path text) RETURNS bytea
    AS 'MODULE_PATHNAME', 'filetoblob' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION filetoblob(text) IS 'the whole content of a file on the server, as bytea';

CREATE FUNCTION getname(structure text) RETURNS text
    AS 'MODULE_PATHNAME', 'getname' LANGUAGE C STRICT STABLE PARALLEL SAFE;
COMMENT ON FUNCTION getname(text) IS 'name line of a molfile or rxnfile, or the text after a SMILES';

CREATE FUNCTION _reset_profiling_info() RETURNS void
    AS 'MODULE_PATHNAME', '_reset_profiling_info' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION _reset_profiling_info() IS 'clears the profiling statistics of this backend';
CREATE FUNCTION _get_profiling_info() RETURNS cstring
    AS 'MODULE_PATHNAME', '_get_profiling_info' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION _get_profiling_info() IS 'profiling statistics of this backend, as a table';
CREATE FUNCTION _print_profiling_info() RETURNS void
    AS 'MODULE_PATHNAME', '_print_profiling_info' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION _print_profiling_info() IS 'reports the profiling statistics of this backend as a NOTICE';

CREATE FUNCTION importsdf(table_name text, structure_column text, fields text, file_name text) RETURNS void
    AS 'MODULE_PATHNAME', 'importsdf' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION importsdf(text, text, text, text) IS
    'inserts the records of an SD file on the server into a table; fields: "item column, ..."';
CREATE FUNCTION importrdf(table_name text, structure_column text, fields text, file_name text) RETURNS void
    AS 'MODULE_PATHNAME', 'importrdf' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION importrdf(text, text, text, text) IS
    'inserts the records of an RD file on the server into a table; fields: "item column, ..."';
CREATE FUNCTION importsmiles(table_name text, structure_column text, id_column text, file_name text) RETURNS void
    AS 'MODULE_PATHNAME', 'importsmiles' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION importsmiles(text, text, text, text) IS
    'inserts the lines of a SMILES file on the server into a table, with the text after each SMILES as its id';

CREATE FUNCTION exportsdf(table_name text, structure_column text, fields text, file_name text) RETURNS void
    AS 'MODULE_PATHNAME', 'exportsdf' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION exportsdf(text, text, text, text) IS
    'writes the structures of a table, with the listed columns as data items, into an SD file on the server';
CREATE FUNCTION exportrdf(table_name text, structure_column text, fields text, file_name text) RETURNS void
    AS 'MODULE_PATHNAME', 'exportrdf' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION exportrdf(text, text, text, text) IS
    'writes the structures of a table, with the listed columns as data items, into an RD file on the server';

-- Index statistics; the caller needs SELECT on the indexed table.
CREATE FUNCTION getindexstructurescount(index oid) RETURNS integer
    AS 'MODULE_PATHNAME', 'getindexstructurescount' LANGUAGE C VOLATILE STRICT PARALLEL UNSAFE;
COMMENT ON FUNCTION getindexstructurescount(oid) IS 'number of structures in a vorzo index';
CREATE FUNCTION _get_structures_count(index oid) RETURNS integer
    AS 'MODULE_PATHNAME', '_get_structures_count' LANGUAGE C VOLATILE STRICT PARALLEL UNSAFE;
COMMENT ON FUNCTION _get_structures_count(oid) IS 'number of structures in a vorzo index';
CREATE FUNCTION _get_block_count(index oid) RETURNS integer
    AS 'MODULE_PATHNAME', '_get_block_count' LANGUAGE C VOLATILE STRICT PARALLEL UNSAFE;
COMMENT ON FUNCTION _get_block_count(oid) IS 'number of sections of 64000 structures in a vorzo index';
CREATE FUNCTION _precache_database(index oid, parameters text) RETURNS text
    AS 'MODULE_PATHNAME', '_precache_database' LANGUAGE C VOLATILE PARALLEL UNSAFE;
COMMENT ON FUNCTION _precache_database(oid, text) IS
    'reads the pages of a vorzo index into the buffer cache and reports their sizes (unit: B, KB, MB or GB)';
