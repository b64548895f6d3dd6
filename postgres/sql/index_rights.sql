-- Indexes of non-superuser owners: the shadow tables are the owner's, tied
-- to the index and private, and callers need no rights on them.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_rights;
SET search_path = index_rights, vorzo;
CREATE ROLE index_rights_owner;
CREATE ROLE index_rights_caller;
GRANT USAGE ON SCHEMA vorzo TO index_rights_owner, index_rights_caller;
CREATE SCHEMA chem AUTHORIZATION index_rights_owner;

SET ROLE index_rights_owner;
CREATE TABLE chem.t (id int, m text);
INSERT INTO chem.t VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1');
CREATE INDEX t_idx ON chem.t USING vorzo (m);
GRANT SELECT, INSERT ON chem.t TO index_rights_caller;
GRANT USAGE ON SCHEMA chem TO index_rights_caller;
RESET ROLE;
SELECT c.relname, pg_get_userbyid(c.relowner) AS owner, c.relacl
  FROM pg_class c WHERE c.relname LIKE 't_idx_shadow%' AND c.relkind = 'r' ORDER BY 1;
SELECT objid::regclass AS shadow_table, refobjid::regclass AS tied_to, deptype FROM pg_depend
 WHERE refobjid = 'chem.t_idx'::regclass ORDER BY 1;

-- The caller inserts and searches through the index alone.
SET ROLE index_rights_caller;
SET enable_seqscan = off;
INSERT INTO chem.t VALUES (4, 'OCC');
SELECT id FROM chem.t WHERE m @ ('OCC', '')::exact ORDER BY id;
SELECT id FROM chem.t WHERE m @ ('=', 'C2 H6 O')::gross ORDER BY id;
SELECT id FROM chem.t WHERE m @< '50'::mass ORDER BY id;
SELECT count(*) FROM chem.t_idx_shadow;
INSERT INTO chem.t_idx_shadow_hash VALUES ('(0,9)', 1, 1);
RESET ROLE;
RESET enable_seqscan;

-- Dropping the index drops its shadow tables.
DROP INDEX chem.t_idx;
SELECT count(*) AS shadow_tables FROM pg_class WHERE relname LIKE 't_idx_shadow%';
DROP SCHEMA chem CASCADE;
DROP OWNED BY index_rights_owner, index_rights_caller;
DROP ROLE index_rights_owner, index_rights_caller;
DROP SCHEMA index_rights CASCADE;
DROP EXTENSION vorzo;
