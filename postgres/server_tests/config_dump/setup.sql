-- A database whose configuration the owner changed in every way the
-- tables allow: a setting changed by UPDATE and one by INSERT over its
-- row, two default settings deleted (so they take their defaults, a
-- structure flag among them), a tautomer rule added and a default rule
-- deleted; then a table indexed under that configuration, and one whose
-- stored generated column a vorzo function computes under it (with
-- ignore_bad_valence 1 the first row has a canonical SMILES, under the
-- defaults none).
SET client_min_messages = warning;
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'ignore_bad_valence';
INSERT INTO vorzo_config VALUES ('timeout', '12345');
DELETE FROM vorzo_config WHERE cname IN ('sim_screening_pass_mark', 'ignore_cistrans_errors');
INSERT INTO vorzo_tau_config VALUES (4, '0C', 'O');
DELETE FROM vorzo_tau_config WHERE rule_idx = 2;
CREATE TABLE b (id int, smi text);
INSERT INTO b VALUES (1, 'CO1=O=C1'), (2, 'CCO'), (3, 'CC(=O)C');
CREATE INDEX ON b USING vorzo (smi);
CREATE TABLE g (id int, smi text, canon text GENERATED ALWAYS AS (cansmiles(smi)) STORED);
INSERT INTO g (id, smi) VALUES (1, 'CO1=O=C1'), (2, 'CC(O)=C');
CREATE INDEX ON g USING vorzo (smi);
