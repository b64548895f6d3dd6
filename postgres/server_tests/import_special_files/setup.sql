SET client_min_messages = warning;
CREATE EXTENSION vorzo;
CREATE TABLE mols (m text);
CREATE TABLE rxns (x text);
