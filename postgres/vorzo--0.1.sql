-- Install script of the vorzo extension.
\echo Use "CREATE EXTENSION vorzo" to load this file. \quit

CREATE FUNCTION getversion() RETURNS text
    AS 'MODULE_PATHNAME', 'getversion'
    LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION getversion() IS 'release string of the vorzo library';

CREATE FUNCTION _internal_func_check(integer) RETURNS boolean
    AS 'MODULE_PATHNAME', '_internal_func_check'
    LANGUAGE C VOLATILE STRICT PARALLEL UNSAFE;
COMMENT ON FUNCTION _internal_func_check(integer) IS
    'true once for the library''s current internal-call token, which is drawn again after every check';
