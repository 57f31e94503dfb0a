/*
 * Upgrade step 10: the table of month closings for every month, made in a
 * step of its own so that step 11 can fill it (a table is there for rows
 * once the step that made it is committed).
 */

CREATE TABLE TOSTATOK_CLOSE (
  FSCLAD  INTEGER NOT NULL,
  FYEAR   SMALLINT NOT NULL,
  FTOVAR  INTEGER NOT NULL,
  F1      INTEGER,
  F2      INTEGER,
  F3      INTEGER,
  F4      INTEGER,
  F5      INTEGER,
  F6      INTEGER,
  F7      INTEGER,
  F8      INTEGER,
  F9      INTEGER,
  F10     INTEGER,
  F11     INTEGER,
  F12     INTEGER,
  CONSTRAINT PK_TOSTATOK_CLOSE PRIMARY KEY (FSCLAD, FYEAR, FTOVAR)
);

-- A pair's closings of every year, for the maintenance that works a pair out again.
CREATE INDEX IDX_TOSTATOK_CLOSE_PAIR ON TOSTATOK_CLOSE (FTOVAR, FSCLAD);

