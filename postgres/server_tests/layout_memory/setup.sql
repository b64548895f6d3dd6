-- The core's own time limit is off: the large ring takes seconds to draw.
CREATE EXTENSION vorzo;
UPDATE vorzo.vorzo_config SET cvalue = '0' WHERE cname = 'timeout';
