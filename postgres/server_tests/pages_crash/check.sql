CREATE OR REPLACE FUNCTION pg_temp.page_digest(text) RETURNS text AS 'vorzo_test', 'vorzo_test_page_digest' LANGUAGE C STRICT;
SELECT pg_temp.page_digest('rounds_idx');
