/*
 * Upgrade step 18: cash book rows waiting for their balance.
 * A sale posted on a server writes its cash order at once and its book row
 * here, without the book's lock; right after its commit the rows waiting
 * are moved into TKASSA in order, each with its running balance, under the
 * lock. So no desk holds the book while another commits its posting.
 */

CREATE TABLE TKASSA_PENDING (
  FID        INTEGER NOT NULL,
  FORDER     INTEGER NOT NULL,
  FRECEIPT   SMALLINT NOT NULL,
  FDELTA     DOUBLE PRECISION NOT NULL,
  FDOCSCLAD  INTEGER NOT NULL,
  FNUMDOC    VARCHAR(9) NOT NULL,
  FSUMDOC    DOUBLE PRECISION NOT NULL,
  FDATE      DATE NOT NULL,
  FTIME      TIME NOT NULL,
  FFIRM      VARCHAR(12) NOT NULL,
  FSCLAD     INTEGER NOT NULL,
  FAVTOR     VARCHAR(80) NOT NULL,
  FPOST      VARCHAR(12),
  FFIO       VARCHAR(250),
  FOBOROT    VARCHAR(12),
  CONSTRAINT PK_TKASSA_PENDING PRIMARY KEY (FID)
);

CREATE GENERATOR GEN_TKASSA_PENDING_ID;
