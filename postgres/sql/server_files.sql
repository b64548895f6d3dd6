-- Whole server files as text and bytea, the name carried by a structure,
-- the profiling statistics, and the file-access rights of the functions
-- that read and write files on the server.
CREATE EXTENSION vorzo;
SET search_path = vorzo, public;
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

SELECT current_setting('data_directory') || '/regress_files_' AS base \gset

-- The file's bytes, as text and as bytea alike; an empty file gives an
-- empty value; a "%" in the name is part of the name; zero bytes stay.
SELECT write_lines(:'base' || 'two.txt', E'first line\nsecond line');
SELECT write_lines(:'base' || 'empty.txt', '');
SELECT write_lines(:'base' || '100%s.txt', 'percent');
\set base_binary :base binary.dat
COPY (SELECT 1) TO :'base_binary' WITH (FORMAT binary);
SELECT filetotext(:'base' || 'two.txt') AS text;
SELECT filetoblob(:'base' || 'two.txt') = convert_to(filetotext(:'base' || 'two.txt'), 'UTF8') AS same_bytes;
SELECT filetotext(:'base' || 'empty.txt') = '' AS empty_text, octet_length(filetoblob(:'base' || 'empty.txt')) AS empty_bytes;
SELECT filetotext(:'base' || '100%s.txt') AS percent_name;
SELECT encode(substr(filetoblob(:'base_binary'), 1, 11), 'hex') AS copy_header_with_zero_byte;

-- A missing file, a directory and a NULL name fail.
SELECT failure(format('SELECT filetotext(%L)', :'base' || 'missing.txt'));
SELECT failure(format('SELECT filetoblob(%L)', current_setting('data_directory')));
SELECT failure('SELECT filetotext(NULL)');
SELECT failure('SELECT filetoblob(NULL)');

-- A large file read back leaves the backend's private memory as it was:
-- the value is read straight into the result, which goes with the
-- statement. The file is emptied afterwards.
CREATE FUNCTION public.private_kb() RETURNS int LANGUAGE sql AS $$
  SELECT substring(pg_read_file('/proc/self/status') FROM 'RssAnon:\s+(\d+) kB')::int
$$;
SELECT :'base' || 'large.txt' AS large \gset
COPY (SELECT repeat('x', 100 * 1024 * 1024)) TO :'large';
CREATE TEMP TABLE memory_before AS SELECT private_kb() AS kb;
SELECT octet_length(filetoblob(:'large')) AS bytes, length(filetotext(:'large')) AS characters;
SELECT private_kb() - kb < 25 * 1024 AS memory_given_back FROM memory_before;
COPY (SELECT '') TO :'large';

-- getname: the first line of a molfile (also when empty), the second line
-- of an rxnfile, the text after a SMILES and its |...| block.
SELECT input, getname(input) AS name, getname(input) IS NULL AS is_null FROM (VALUES
    ('CCO ethanol'),
    ('CCO'),
    ('CCO   spaced   name'),
    ('C1CC1 |r| cyclopropane'),
    (E'aspirin\n  program\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n'),
    (E'\n  program\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n'),
    (E'$RXN\nesterification\n\n  1  1\n')) AS t(input);
SELECT getname(molfile('CCO')) = split_part(molfile('CCO'), E'\n', 1) AS molfile_name_line;
SELECT getname(NULL) IS NULL AS null_gives_null;

-- Profiling: after a reset no label shows calls; a later call of the same
-- backend records some. The table is a cstring.
SELECT _reset_profiling_info();
SELECT pg_typeof(_get_profiling_info()) AS type;
SELECT _get_profiling_info()::text !~ '[1-9]' AS no_calls_after_reset;
SELECT cansmiles('c1ccccc1O') IS NOT NULL AS converted;
SELECT _get_profiling_info()::text ~ '[1-9]' AS calls_recorded;
SELECT _reset_profiling_info();
SELECT _get_profiling_info()::text !~ '[1-9]' AS no_calls_after_second_reset;
SET client_min_messages = notice;
SELECT _print_profiling_info();

-- Only roles with the privileges of pg_read_server_files read server
-- files, and only those of pg_write_server_files write them.
CREATE ROLE regress_vorzo_files;
CREATE TABLE public.file_rights (m text);
GRANT ALL ON public.file_rights TO regress_vorzo_files;
SET ROLE regress_vorzo_files;
SELECT failure(f) FROM (VALUES
    (format('SELECT vorzo.filetotext(%L)', :'base' || 'two.txt')),
    (format('SELECT vorzo.filetoblob(%L)', :'base' || 'two.txt')),
    (format('SELECT vorzo.importsmiles(''file_rights'', ''m'', '''', %L)', :'base' || 'two.txt')),
    (format('SELECT vorzo.importsdf(''file_rights'', ''m'', '''', %L)', :'base' || 'two.txt')),
    (format('SELECT vorzo.importrdf(''file_rights'', ''m'', '''', %L)', :'base' || 'two.txt')),
    (format('SELECT vorzo.exportsdf(''file_rights'', ''m'', '''', %L)', :'base' || 'rights.sdf')),
    (format('SELECT vorzo.exportrdf(''file_rights'', ''m'', '''', %L)', :'base' || 'rights.rdf'))) AS t(f);
RESET ROLE;
GRANT pg_read_server_files TO regress_vorzo_files;
SET ROLE regress_vorzo_files;
SELECT vorzo.filetotext(:'base' || 'two.txt') AS reader_reads;
SELECT vorzo.importsmiles('file_rights', 'm', '', :'base' || 'two.txt');
SELECT count(*) AS imported FROM public.file_rights;
SELECT failure(format('SELECT vorzo.exportsdf(''file_rights'', ''m'', '''', %L)', :'base' || 'rights.sdf'));
RESET ROLE;
GRANT pg_write_server_files TO regress_vorzo_files;
SET ROLE regress_vorzo_files;
SELECT vorzo.exportsdf('file_rights', 'm', '', :'base' || 'rights.sdf');
SELECT vorzo.filetotext(:'base' || 'rights.sdf') AS written;
RESET ROLE;
DROP TABLE public.file_rights;
DROP ROLE regress_vorzo_files;
DROP FUNCTION public.failure(text), public.write_lines(text, text), public.private_kb();
DROP EXTENSION vorzo;
