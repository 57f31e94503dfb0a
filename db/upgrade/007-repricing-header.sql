/*
 * Upgrade step 7: the repricing list's header.
 * A posting marks its list's header on a condition, so that two desks (or a
 * window that missed its own success) cannot post the same list twice.
 */

CREATE TABLE TPCNDOC (
  FID      INTEGER NOT NULL,
  FPOSTED  SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_TPCNDOC PRIMARY KEY (FID)
);
CREATE GENERATOR GEN_TPCNDOC_ID;
