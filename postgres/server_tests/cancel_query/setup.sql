-- The core's own time limit is off: only the server's requests stop a call.
CREATE EXTENSION vorzo;
UPDATE vorzo.vorzo_config SET cvalue = '0' WHERE cname = 'timeout';
