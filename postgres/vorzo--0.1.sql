-- Install script of the vorzo extension.
\echo Use "CREATE EXTENSION vorzo" to load this file. \quit

CREATE FUNCTION getversion() RETURNS text
    AS 'MODULE_PATHNAME', 'getversion'
    LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION getversion() IS 'release string of the vorzo library';
