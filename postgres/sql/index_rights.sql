-- Indexes of non-superuser owners: the shadow tables lie in the schema
-- pg_vorzo, are its owner's, tied to the index and private, and neither
-- the index's owner nor its callers need rights on them. A change of the
-- table's owner, REASSIGN OWNED and DROP OWNED leave no broken index and
-- no stray table.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_rights;
SET search_path = index_rights, vorzo;
CREATE ROLE index_rights_owner;
CREATE ROLE index_rights_caller;
CREATE ROLE index_rights_heir;
GRANT USAGE ON SCHEMA vorzo TO index_rights_owner, index_rights_caller, index_rights_heir;
CREATE SCHEMA chem AUTHORIZATION index_rights_owner;
GRANT USAGE, CREATE ON SCHEMA chem TO index_rights_heir;

SET ROLE index_rights_owner;
CREATE TABLE chem.t (id int, m text);
INSERT INTO chem.t VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1');
CREATE INDEX t_idx ON chem.t USING vorzo (m);
GRANT SELECT, INSERT ON chem.t TO index_rights_caller;
GRANT USAGE ON SCHEMA chem TO index_rights_caller;
RESET ROLE;
-- The tables of an index, as the output shows them.
CREATE VIEW shadows AS
SELECT regexp_replace(d.objid::regclass::text, '[0-9]+', '<oid>') AS shadow_table, d.refobjid::regclass AS tied_to,
       d.deptype, pg_get_userbyid(c.relowner) AS owner, c.relacl
  FROM pg_depend d JOIN pg_class c ON c.oid = d.objid
 WHERE d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass
   AND c.relnamespace = 'pg_vorzo'::regnamespace AND c.relkind = 'r';
SELECT * FROM shadows ORDER BY 1;
SELECT 'pg_vorzo.index_' || 'chem.t_idx'::regclass::oid || '_shadow' AS t_shadow,
       'pg_vorzo.index_' || 'chem.t_idx'::regclass::oid || '_shadow_hash' AS t_hash \gset

-- The caller inserts and searches through the index alone; neither it nor
-- the index's owner reaches the tables.
SET ROLE index_rights_caller;
SET enable_seqscan = off;
INSERT INTO chem.t VALUES (4, 'OCC');
SELECT id FROM chem.t WHERE m @ ('OCC', '')::exact ORDER BY id;
SELECT id FROM chem.t WHERE m @ ('=', 'C2 H6 O')::gross ORDER BY id;
SELECT id FROM chem.t WHERE m @< '50'::mass ORDER BY id;
SELECT count(*) FROM :t_shadow;
INSERT INTO :t_hash VALUES ('(0,9)', 1, 1);
SET ROLE index_rights_owner;
SELECT count(*) FROM :t_shadow;
RESET ROLE;
RESET enable_seqscan;

-- A new owner of the table inserts, searches and rebuilds as the old one
-- did; so does the heir of REASSIGN OWNED.
ALTER TABLE chem.t OWNER TO index_rights_caller;
SET ROLE index_rights_caller;
SET enable_seqscan = off;
INSERT INTO chem.t VALUES (5, 'CCO');
SELECT id FROM chem.t WHERE m @ ('OCC', '')::exact ORDER BY id;
REINDEX INDEX chem.t_idx;
SELECT id FROM chem.t WHERE m @ ('=', 'C2 H6 O')::gross ORDER BY id;
RESET ROLE;
REASSIGN OWNED BY index_rights_caller TO index_rights_heir;
SET ROLE index_rights_heir;
INSERT INTO chem.t VALUES (6, 'CCO');
SELECT id FROM chem.t WHERE m @ ('OCC', '')::exact ORDER BY id;
RESET ROLE;
RESET enable_seqscan;
SELECT * FROM shadows ORDER BY 1;

-- Dropping the index drops its shadow tables; DROP OWNED drops a table
-- with its index and their shadow tables.
DROP INDEX chem.t_idx;
SELECT count(*) AS shadow_tables FROM shadows;
SET ROLE index_rights_heir;
CREATE INDEX t_idx ON chem.t USING vorzo (m);
CREATE TABLE chem.r (x text);
CREATE INDEX r_idx ON chem.r USING vorzo (x reaction_ops);
RESET ROLE;
SELECT count(*) AS shadow_tables FROM shadows;
DROP OWNED BY index_rights_heir;
SELECT count(*) AS shadow_tables FROM shadows;
SELECT count(*) AS tables FROM pg_class WHERE relname IN ('t', 'r') AND relnamespace = 'chem'::regnamespace;
DROP SCHEMA chem CASCADE;
DROP OWNED BY index_rights_owner, index_rights_caller;
DROP ROLE index_rights_owner, index_rights_caller, index_rights_heir;
DROP SCHEMA index_rights CASCADE;
DROP EXTENSION vorzo;
