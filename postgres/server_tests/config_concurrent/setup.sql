SET client_min_messages = warning;
CREATE EXTENSION vorzo;
