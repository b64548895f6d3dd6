-- What the demo shows in a fresh database.
CREATE EXTENSION vorzo;
SET search_path TO public, vorzo;
\echo 'vorzo release:'
SELECT getversion();
