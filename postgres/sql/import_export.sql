-- Structure files on the server: SD, RD and SMILES files imported into
-- tables (typed columns, missing and bad values, the errors, names read as
-- identifiers), searched through an index filled by the import, and SD and
-- RD files exported from tables and read back.
CREATE EXTENSION vorzo;
CREATE SCHEMA import_export;
SET search_path = import_export, vorzo, public;
\set SHOW_CONTEXT never

-- SQLSTATE and message of the error a statement raises, the data
-- directory shown as <data>.
CREATE FUNCTION public.failure(statement text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  state text;
  message text;
BEGIN
  EXECUTE statement;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
  RETURN state || ' [' || replace(message, current_setting('data_directory'), '<data>') || ']';
END $$;

-- Writes a file on the server whose lines are those of content, each
-- ended by a newline (content holds no backslash or tab).
CREATE FUNCTION public.write_lines(path text, content text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE format('COPY (SELECT l FROM unnest(string_to_array(%L, E''\n'')) WITH ORDINALITY AS t(l, i) ORDER BY i) TO %L',
                 content, path);
END $$;

-- One SD record: the molfile of a SMILES, then the data items.
CREATE FUNCTION public.sd_record(smiles text, items text) RETURNS text LANGUAGE sql AS $f$
  SELECT rtrim(vorzo.molfile(smiles), E'\n') || E'\n' || items || '$$$$'
$f$;

SELECT current_setting('data_directory') || '/regress_io_' AS base \gset
\set sdf :base mols.sdf
\set smi :base mols.smi
\set rdf :base reactions.rdf

-- SD import into text, integer and bigint columns through an index that
-- every INSERT updates: a record without the name item gets NULL and a
-- WARNING, one whose mw is not a number is skipped, 0 stays 0.
SELECT write_lines(:'sdf', concat_ws(E'\n',
    sd_record('CCO', E'>  <name>\nethanol\n\n>  <mw>\n46\n\n>  <cas>\n64175\n\n'),
    sd_record('c1ccccc1', E'>  <name>\nbenzene\n\n>  <mw>\n78\n\n>  <cas>\n71432\n\n'),
    sd_record('c1ccccc1O', E'>  <mw>\n94\n\n>  <cas>\n108952\n\n'),
    sd_record('CC(=O)O', E'>  <name>\nacetic acid\n\n>  <mw>\nabc\n\n>  <cas>\n64197\n\n'),
    sd_record('[H][H]', E'>  <name>\nhydrogen\n\n>  <mw>\n0\n\n>  <cas>\n1333740\n\n'),
    sd_record('Cc1ccccc1', E'>  <name>\ntoluene\n\n>  <mw>\n92\n\n>  <cas>\n108883\n\n')));
CREATE TABLE sd_mols (m text, t_name text, t_mw integer, t_cas bigint);
CREATE INDEX sd_mols_m ON sd_mols USING vorzo (m);
SELECT importsdf('sd_mols', 'm', 'name t_name, mw t_mw, cas t_cas', :'sdf');
SELECT cansmiles(m) AS structure, t_name, t_mw, t_cas FROM sd_mols ORDER BY t_cas;
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT t_name FROM sd_mols WHERE m @ ('c1ccccc1', '')::sub;
SELECT coalesce(t_name, '(no name)') AS benzene_ring FROM sd_mols WHERE m @ ('c1ccccc1', '')::sub ORDER BY 1;
RESET enable_seqscan;
SELECT coalesce(t_name, '(no name)') AS benzene_ring_by_rows FROM sd_mols WHERE _sub_internal('c1ccccc1', m, '') ORDER BY 1;

-- Values go in as bound parameters: a text holding quotes and a semicolon
-- stays a value. bytea columns take the text's bytes. Items are matched
-- by their exact names; the field list is the core's.
SELECT write_lines(:'sdf', sd_record('CCO', E'>  <name>\nit''s; DROP TABLE sd_mols; --\n\n'));
CREATE TABLE sd_bytes (m bytea, t_name text);
SELECT importsdf('sd_bytes', 'm', 'name t_name', :'sdf');
SELECT cansmiles(m) AS structure, t_name FROM sd_bytes;
SELECT count(*) AS sd_mols_kept FROM sd_mols;
SELECT importsdf('sd_bytes', 'm', 'NAME t_name', :'sdf');
SELECT count(*) FILTER (WHERE t_name IS NULL) AS unnamed FROM sd_bytes;
SELECT failure(format('SELECT importsdf(''sd_bytes'', ''m'', ''name'', %L)', :'sdf'));

-- Table names are read as the server reads them (unquoted parts fold to
-- lower case, a schema may lead); column names are single identifiers as
-- given. A name holding a quote or a semicolon never changes the
-- statement.
CREATE SCHEMA myschema;
CREATE TABLE myschema.mytable (m text);
CREATE TABLE public."Odd""Name;" ("M;x" text);
SELECT importsdf('MySchema.MyTable', 'm', '', :'sdf');
SELECT importsdf('"Odd""Name;"', 'M;x', NULL, :'sdf');
SELECT (SELECT count(*) FROM myschema.mytable) AS qualified, (SELECT count(*) FROM "Odd""Name;") AS quoted;
SELECT f, failure(f) FROM (VALUES
    ('SELECT importsdf(''sd_mols; DROP TABLE sd_mols'', ''m'', '''', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(''sd_mols'', ''m) VALUES (1); --'', '''', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(''"unclosed'', ''m'', '''', ''regress_io_mols.sdf'')')) AS t(f);
SELECT count(*) AS sd_mols_still_there FROM sd_mols;

-- Argument and table errors: nothing is imported. The file is opened
-- before the other arguments are read (relative names are in the data
-- directory).
SELECT f, failure(f) FROM (VALUES
    ('SELECT importsdf(NULL, ''m'', '''', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf('''', ''m'', '''', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(''sd_mols'', NULL, '''', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(''sd_mols'', '''', '''', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(NULL, ''m'', '''', ''x'')'),
    ('SELECT importsdf(''sd_mols'', ''m'', '''', NULL)'),
    ('SELECT importsmiles(''sd_mols'', ''m'', '''', '''')'),
    ('SELECT importsdf(''no_table'', ''m'', '''', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(''sd_mols'', ''no_column'', '''', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(''sd_mols'', ''m'', ''mw t_nothing'', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(''sd_mols'', ''m'', ''mw t_mw cas'', ''regress_io_mols.sdf'')'),
    ('SELECT importsdf(''sd_mols'', ''m'', ''mw t_mw cas t_cas'', ''regress_io_mols.sdf'')')) AS t(f);
SELECT failure(format('SELECT importsdf(''sd_mols'', ''m'', '''', %L)', :'base' || 'missing.sdf'));
SELECT failure(format('SELECT importrdf(''sd_mols'', ''m'', '''', %L)', :'base' || 'missing.rdf'));
SELECT failure(format('SELECT importsmiles(''sd_mols'', ''m'', '''', %L)', :'base' || 'missing.smi'));
CREATE TABLE sd_real (m text, t_mw real);
SELECT failure(format('SELECT importsdf(''sd_real'', ''m'', ''mw t_mw'', %L)', :'sdf'));
SELECT count(*) AS sd_real_rows FROM sd_real;

-- A server error in an INSERT ends the import with an ERROR that
-- undoes it.
CREATE TABLE sd_strict (m text, t_name text NOT NULL);
SELECT write_lines(:'sdf', concat_ws(E'\n',
    sd_record('CCO', E'>  <name>\nethanol\n\n'),
    sd_record('CCC', E'>  <other>\npropane\n\n')));
SELECT failure(format('SELECT importsdf(''sd_strict'', ''m'', ''name t_name'', %L)', :'sdf'));
SELECT count(*) AS sd_strict_rows FROM sd_strict;

-- A bigint value that does not convert skips its record.
SELECT write_lines(:'sdf', concat_ws(E'\n',
    sd_record('CCO', E'>  <cas>\n64-17-5\n\n'),
    sd_record('CCC', E'>  <cas>\n74986\n\n')));
CREATE TABLE sd_cas (m text, t_cas bigint);
SELECT importsdf('sd_cas', 'm', 'cas t_cas', :'sdf');
SELECT cansmiles(m) AS structure, t_cas FROM sd_cas;
-- A record beyond the reader's size limit, and a line the reader cannot
-- read, end the import with an ERROR.
COPY (SELECT repeat('C', 1000) FROM generate_series(1, 11000)) TO :'sdf';
SELECT failure(format('SELECT importsdf(''sd_cas'', ''m'', '''', %L)', :'sdf'));
COPY (SELECT repeat('C', 11000000)) TO :'sdf';
SELECT failure(format('SELECT importsdf(''sd_cas'', ''m'', '''', %L)', :'sdf'));
SELECT count(*) AS sd_cas_rows FROM sd_cas;

-- A file of zero records inserts nothing.
SELECT write_lines(:'sdf', '');
SELECT importsdf('sd_mols', 'm', 'name t_name', :'sdf');
SELECT importrdf('sd_mols', 'm', 'name t_name', :'sdf');
SELECT count(*) AS rows_unchanged FROM sd_mols;

-- SMILES import: the text after each SMILES (and its |...| block) is the
-- id; a line without one gets NULL and a WARNING; an empty id column
-- argument inserts the structures only.
SELECT write_lines(:'smi', E'CCO ethanol\nc1ccccc1 benzene ring\nCCN\nC1CC1 |r| cyclopropane\nc1ccccc1C(=O)O benzoic acid');
CREATE TABLE smi_mols (m text, id text);
CREATE INDEX smi_mols_m ON smi_mols USING vorzo (m);
SELECT importsmiles('smi_mols', 'm', 'id', :'smi');
SELECT m, id FROM smi_mols ORDER BY m;
SET enable_seqscan = off;
SELECT id AS benzene_ring FROM smi_mols WHERE m @ ('c1ccccc1', '')::sub ORDER BY id;
RESET enable_seqscan;
CREATE TABLE smi_only (m text, id text);
SELECT importsmiles('smi_only', 'm', '', :'smi');
SELECT importsmiles('smi_only', 'm', NULL, :'smi');
SELECT count(*) AS structures, count(id) AS ids FROM smi_only;
CREATE TABLE smi_int (m text, id integer);
SELECT write_lines(:'smi', E'CCO 1\nCCC two\nCCCC 3');
SELECT importsmiles('smi_int', 'm', 'id', :'smi');
SELECT m, id FROM smi_int ORDER BY m;

-- Progress: a NOTICE per 1000 records, skipped ones counted too.
COPY (SELECT repeat('C', 1 + i % 7) || ' n' || i FROM generate_series(1, 2500) AS i) TO :'smi';
CREATE TABLE smi_many (m text, id text);
SELECT importsmiles('smi_many', 'm', 'id', :'smi');
SELECT count(*) AS imported FROM smi_many;

-- A DEBUG1 line per record.
SELECT write_lines(:'smi', E'CCO a\nCCN b');
SET client_min_messages = debug1;
SELECT importsmiles('smi_only', 'm', '', :'smi');
RESET client_min_messages;

-- RD import of reactions and of molecules, with data items.
SELECT write_lines(:'rdf', concat_ws(E'\n', '$RDFILE 1', '$DATM    01/01/26 00:00',
    '$RFMT $RIREG 1', rtrim(rxnfile('CC(=O)O.OCC>>CC(=O)OCC.O'), E'\n'), '$DTYPE name', '$DATUM esterification',
    '$DTYPE yield', '$DATUM 90',
    '$RFMT $RIREG 2', rtrim(rxnfile('C=C.[H][H]>>CC'), E'\n'), '$DTYPE name', '$DATUM hydrogenation',
    '$DTYPE yield', '$DATUM 99'));
CREATE TABLE rd_reactions (r text, t_name text, t_yield integer);
CREATE INDEX rd_reactions_r ON rd_reactions USING vorzo (r reaction_ops);
SELECT importrdf('rd_reactions', 'r', 'name t_name, yield t_yield', :'rdf');
SELECT t_name, t_yield, rsmiles(r) IS NOT NULL AS reads FROM rd_reactions ORDER BY t_name;
SET enable_seqscan = off;
SELECT t_name AS makes_ethane FROM rd_reactions WHERE r @ ('>>CC', '')::rsub;
RESET enable_seqscan;

-- SD export: fields sorted by name ignoring case, written under the name
-- as listed; NULL as the empty text; the file read back.
CREATE TABLE ex (m text, name text, id integer, mw real);
INSERT INTO ex VALUES ('CCO', 'ethanol', 1, 46.07), ('c1ccccc1', NULL, 2, 78.11);
SELECT exportsdf('ex', 'm', 'name, ID ,mw', :'base' || 'ex.sdf');
SELECT filetotext(:'base' || 'ex.sdf') AS sdf;
SELECT exportsdf('ex', 'm', '', :'base' || 'ex_plain.sdf');
SELECT exportsdf('ex', 'm', NULL, :'base' || 'ex_null.sdf');
SELECT filetotext(:'base' || 'ex_plain.sdf') AS sdf_plain,
       filetotext(:'base' || 'ex_plain.sdf') = filetotext(:'base' || 'ex_null.sdf') AS null_like_empty;
SELECT exportrdf('ex', 'm', 'name, ID ,mw', :'base' || 'ex.rdf');
SELECT filetotext(:'base' || 'ex.rdf') AS rdf;

-- Export then import: molfiles and data items come back as they were.
CREATE TABLE ex_mols (m text, name text, mw integer);
INSERT INTO ex_mols SELECT molfile(s), n, w FROM (VALUES ('CCO', 'ethanol', 46), ('c1ccccc1O', 'phenol', 94),
    ('CC(=O)O', 'acetic acid', 60)) AS t(s, n, w);
SELECT exportsdf('ex_mols', 'm', 'name, mw', :'base' || 'round.sdf');
SELECT exportrdf('ex_mols', 'm', 'name, mw', :'base' || 'round.rdf');
CREATE TABLE back_sd (m text, name text, mw integer);
CREATE TABLE back_rd (m text, name text, mw integer);
SELECT importsdf('back_sd', 'm', 'name name, mw mw', :'base' || 'round.sdf');
SELECT importrdf('back_rd', 'm', 'name name, mw mw', :'base' || 'round.rdf');
SELECT (SELECT count(*) FROM ex_mols) AS rows,
       (SELECT count(*) FROM ex_mols e JOIN back_sd b USING (name, mw)
         WHERE cansmiles(e.m) = cansmiles(b.m)) AS same_sd,
       (SELECT count(*) FROM ex_mols e JOIN back_rd b USING (name, mw)
         WHERE cansmiles(e.m) = cansmiles(b.m)) AS same_rd;

-- An empty table gives an empty SD file and an RD file of its header.
CREATE TABLE ex_empty (m text, name text);
SELECT exportsdf('ex_empty', 'm', 'name', :'base' || 'empty.sdf');
SELECT exportrdf('ex_empty', 'm', 'name', :'base' || 'empty.rdf');
SELECT filetotext(:'base' || 'empty.sdf') = '' AS empty_sdf, filetotext(:'base' || 'empty.rdf') AS empty_rdf;

-- Export errors. The rows go into a new file that replaces the target only
-- when the export succeeds: a failing export leaves an existing file as it
-- was and no new file behind; a NULL file name creates nothing. A target
-- that is a directory or a device is refused.
SELECT f, failure(f) FROM (VALUES
    ('SELECT exportsdf(''ex'', ''m'', ''id, ID'', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex'', ''m'', ''id name'', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex'', ''m'', ''name, M'', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex'', ''m'', ''name,'', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(NULL, ''m'', '''', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex'', NULL, '''', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex'', '''', '''', ''regress_io_err.sdf'')'),
    ('SELECT exportrdf(''ex'', ''m'', '''', NULL)'),
    ('SELECT exportrdf(''ex'', ''m'', '''', '''')'),
    ('SELECT exportsdf(''no_table'', ''m'', '''', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex'', ''m'', ''no_column'', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex; DROP TABLE ex'', ''m'', '''', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex'', ''m FROM ex; --'', '''', ''regress_io_err.sdf'')'),
    ('SELECT exportsdf(''ex'', ''m'', '''', ''/nonexistent/dir/x.sdf'')'),
    ('SELECT exportsdf(''ex'', ''m'', '''', ''.'')'),
    ('SELECT exportrdf(''ex'', ''m'', '''', ''/dev/null'')')) AS t(f);
SELECT count(*) AS ex_still_there FROM ex;
SELECT write_lines(:'base' || 'err.sdf', 'old content');
SELECT failure(format('SELECT exportsdf(NULL, ''m'', '''', %L)', :'base' || 'err.sdf'));
SELECT failure(format('SELECT exportsdf(''no_table'', ''m'', '''', %L)', :'base' || 'err.sdf'));
SELECT filetotext(:'base' || 'err.sdf') AS untouched,
       (SELECT count(*) FROM pg_ls_dir('.') AS f WHERE f LIKE '.vorzo-export-%') AS new_files_left;
SELECT exportsdf('ex', 'm', '', :'base' || 'err.sdf');
SELECT filetotext(:'base' || 'err.sdf') = filetotext(:'base' || 'ex_plain.sdf') AS replaced;

SET client_min_messages = warning;
DROP SCHEMA import_export, myschema CASCADE;
RESET client_min_messages;
DROP TABLE "Odd""Name;";
DROP FUNCTION public.sd_record(text, text);
DROP FUNCTION public.failure(text), public.write_lines(text, text);
DROP EXTENSION vorzo;
