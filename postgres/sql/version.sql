-- The library loads into the server and reports its release.
CREATE EXTENSION vorzo;
SET search_path TO public, vorzo;
SELECT length(getversion()) > 0 AS has_version;
SELECT getversion() = vorzo.getversion() AS same_in_schema;
SELECT extname, extrelocatable, nspname
  FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace
 WHERE extname = 'vorzo';
-- The extension can be dropped and created again.
DROP EXTENSION vorzo;
CREATE EXTENSION vorzo;
SELECT length(getversion()) > 0 AS has_version;
DROP EXTENSION vorzo;
