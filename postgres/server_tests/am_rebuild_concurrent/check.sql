-- Both indexes are valid and find every committed row, as a sequential
-- scan does; each index is tied to exactly the shadow tables it reads,
-- and no other shadow table is left.
SET search_path = public, vorzo;
SELECT string_agg(c.relname || ':' || i.indisvalid, ' ' ORDER BY c.relname) AS indexes
  FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = 't'::regclass;
CREATE TEMP TABLE queries (q text);
INSERT INTO queries VALUES ($$%s @ ('c1ccc(Cl)cc1', '')::sub$$), ($$%s @ ('CCOc1ccc(N)cc1', '')::exact$$),
  ($$%s @ ('>=', 'C10')::gross$$), ($$%s @< '200'::mass$$);
CREATE FUNCTION pg_temp.hits(q text, col text, indexed bool) RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE n bigint;
BEGIN
  PERFORM set_config('enable_seqscan', (NOT indexed)::text, true);
  PERFORM set_config('enable_indexscan', indexed::text, true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT count(*) FROM t WHERE ' || q, col) INTO n;
  RETURN n;
END $$;
SELECT count(*) AS queries_differing FROM queries, unnest(ARRAY['a', 'b']) col
 WHERE pg_temp.hits(q, col, true) <> pg_temp.hits(q, col, false);
SELECT count(*) > 600 AS rows_inserted FROM t;
SELECT c.relname, (SELECT array_agg(objid ORDER BY objid) FROM pg_depend
                    WHERE refclassid = 'pg_class'::regclass AND refobjid = c.oid AND classid = 'pg_class'::regclass)
                  = (SELECT array_agg(o ORDER BY o) FROM unnest(ARRAY[index_setting(c.oid, 'shadow_table_oid')::oid,
                                                                     index_setting(c.oid, 'shadow_hash_table_oid')::oid]) o)
                  AS ties_its_tables
  FROM pg_class c WHERE c.relname IN ('t_idx', 'cic_idx') ORDER BY 1;
SELECT count(*) AS shadow_tables,
       count(*) FILTER (WHERE relname ~ ('^index_(' || 't_idx'::regclass::oid || '|' || 'cic_idx'::regclass::oid || ')_shadow'))
         AS named_after_the_indexes
  FROM pg_class WHERE relnamespace = 'pg_vorzo'::regnamespace AND relkind = 'r';
