/*
 * Upgrade step 23: the month closings' columns for their rows' date, balance
 * and prices, made in a step of their own so that step 24 can fill them (a
 * column is there for values once the step that made it is committed). The
 * procedures that step 24 calls with the values take them as parameters
 * from here, with their bodies as they were: a procedure whose parameters
 * change in the transaction that changes its callers' calls fails at commit.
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
  D1    DATE,
  D2    DATE,
  D3    DATE,
  D4    DATE,
  D5    DATE,
  D6    DATE,
  D7    DATE,
  D8    DATE,
  D9    DATE,
  D10   DATE,
  D11   DATE,
  D12   DATE,
  Q1    DOUBLE PRECISION,
  Q2    DOUBLE PRECISION,
  Q3    DOUBLE PRECISION,
  Q4    DOUBLE PRECISION,
  Q5    DOUBLE PRECISION,
  Q6    DOUBLE PRECISION,
  Q7    DOUBLE PRECISION,
  Q8    DOUBLE PRECISION,
  Q9    DOUBLE PRECISION,
  Q10   DOUBLE PRECISION,
  Q11   DOUBLE PRECISION,
  Q12   DOUBLE PRECISION,
  Z1    DOUBLE PRECISION,
  Z2    DOUBLE PRECISION,
  Z3    DOUBLE PRECISION,
  Z4    DOUBLE PRECISION,
  Z5    DOUBLE PRECISION,
  Z6    DOUBLE PRECISION,
  Z7    DOUBLE PRECISION,
  Z8    DOUBLE PRECISION,
  Z9    DOUBLE PRECISION,
  Z10   DOUBLE PRECISION,
  Z11   DOUBLE PRECISION,
  Z12   DOUBLE PRECISION,
  R1    DOUBLE PRECISION,
  R2    DOUBLE PRECISION,
  R3    DOUBLE PRECISION,
  R4    DOUBLE PRECISION,
  R5    DOUBLE PRECISION,
  R6    DOUBLE PRECISION,
  R7    DOUBLE PRECISION,
  R8    DOUBLE PRECISION,
  R9    DOUBLE PRECISION,
  R10   DOUBLE PRECISION,
  R11   DOUBLE PRECISION,
  R12   DOUBLE PRECISION,
  CONSTRAINT PK_TOSTATOK_CLOSE PRIMARY KEY (FSCLAD, FYEAR, FTOVAR)
);

SET TERM ^ ;

/*
 * Kept balances: the closings of the pair's months FROMM to TOM (first days)
 * set to ID, or with RAISE = 1 raised to ID where lower or missing. A year's
 * row is added when a closing comes to it and goes when its last one is
 * cleared (ID NULL), so that the rows are those a rebuild writes.
 */
CREATE PROCEDURE SP_KEPT_SET (
  SKLAD  INTEGER,
  TOVAR  INTEGER,
  FROMM  DATE,
  TOM    DATE,
  ID     INTEGER,
  RAISE  SMALLINT,
  DT     DATE = NULL,
  QTY    DOUBLE PRECISION = NULL,
  COST   DOUBLE PRECISION = NULL,
  PRICE  DOUBLE PRECISION = NULL
)
AS
  DECLARE VARIABLE Y INTEGER;
  DECLARE VARIABLE A INTEGER;
  DECLARE VARIABLE B INTEGER;
BEGIN
  IF (FROMM IS NULL OR TOM IS NULL OR FROMM > TOM OR (RAISE = 1 AND ID IS NULL)) THEN
    EXIT;
  Y = EXTRACT(YEAR FROM FROMM);
  WHILE (Y <= EXTRACT(YEAR FROM TOM)) DO
  BEGIN
    A = IIF(Y = EXTRACT(YEAR FROM FROMM), EXTRACT(MONTH FROM FROMM), 1);
    B = IIF(Y = EXTRACT(YEAR FROM TOM), EXTRACT(MONTH FROM TOM), 12);
    UPDATE TOSTATOK_CLOSE
       SET F1 = IIF(1 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F1, :ID), :ID), :ID), F1),
           F2 = IIF(2 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F2, :ID), :ID), :ID), F2),
           F3 = IIF(3 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F3, :ID), :ID), :ID), F3),
           F4 = IIF(4 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F4, :ID), :ID), :ID), F4),
           F5 = IIF(5 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F5, :ID), :ID), :ID), F5),
           F6 = IIF(6 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F6, :ID), :ID), :ID), F6),
           F7 = IIF(7 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F7, :ID), :ID), :ID), F7),
           F8 = IIF(8 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F8, :ID), :ID), :ID), F8),
           F9 = IIF(9 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F9, :ID), :ID), :ID), F9),
           F10 = IIF(10 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F10, :ID), :ID), :ID), F10),
           F11 = IIF(11 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F11, :ID), :ID), :ID), F11),
           F12 = IIF(12 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F12, :ID), :ID), :ID), F12)
     WHERE FSCLAD = :SKLAD AND FYEAR = :Y AND FTOVAR = :TOVAR;
    IF (ROW_COUNT = 0) THEN
    BEGIN
      IF (ID IS NOT NULL) THEN
        INSERT INTO TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12)
        VALUES (:SKLAD, :Y, :TOVAR,
            IIF(1 BETWEEN :A AND :B, :ID, NULL), IIF(2 BETWEEN :A AND :B, :ID, NULL), IIF(3 BETWEEN :A AND :B, :ID, NULL),
            IIF(4 BETWEEN :A AND :B, :ID, NULL), IIF(5 BETWEEN :A AND :B, :ID, NULL), IIF(6 BETWEEN :A AND :B, :ID, NULL),
            IIF(7 BETWEEN :A AND :B, :ID, NULL), IIF(8 BETWEEN :A AND :B, :ID, NULL), IIF(9 BETWEEN :A AND :B, :ID, NULL),
            IIF(10 BETWEEN :A AND :B, :ID, NULL), IIF(11 BETWEEN :A AND :B, :ID, NULL), IIF(12 BETWEEN :A AND :B, :ID, NULL));
    END
    ELSE IF (ID IS NULL) THEN
      DELETE FROM TOSTATOK_CLOSE
       WHERE FSCLAD = :SKLAD AND FYEAR = :Y AND FTOVAR = :TOVAR
         AND F1 IS NULL AND F2 IS NULL AND F3 IS NULL AND F4 IS NULL AND F5 IS NULL AND F6 IS NULL
         AND F7 IS NULL AND F8 IS NULL AND F9 IS NULL AND F10 IS NULL AND F11 IS NULL AND F12 IS NULL;
    Y = Y + 1;
  END
END^

/*
 * Kept balances: a ledger row of the pair with key ID dated DT is being
 * inserted (not yet visible) into a pair whose latest month was OLDMONTH, and
 * DT lies in another month. CLOSING is the pair's newest dated row so far
 * when the caller knows it. The caller keeps TOSTATOK_LAST (and has written
 * it: that is the pair's lock, see TOSTATOK_BI).
 */
CREATE PROCEDURE SP_KEPT_ADD (
  SKLAD     INTEGER,
  TOVAR     INTEGER,
  ID        INTEGER,
  DT        DATE,
  OLDMONTH  DATE,
  CLOSING   INTEGER,
  QTY       DOUBLE PRECISION = NULL,
  COST      DOUBLE PRECISION = NULL,
  PRICE     DOUBLE PRECISION = NULL
)
AS
  DECLARE VARIABLE M DATE;
BEGIN
  IF (DT IS NULL OR OLDMONTH IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  IF (M = OLDMONTH) THEN
    EXIT;
  IF (M > OLDMONTH) THEN
  BEGIN
    -- A new month: the month left and any without rows after it close on the
    -- newest dated row so far (every dated row lies in them or before them).
    IF (CLOSING IS NULL) THEN
      SELECT FIRST 1 O.FID
        FROM TOSTATOK O
       WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FDATE + 0 IS NOT NULL
       ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
        INTO :CLOSING;
    EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :OLDMONTH, DATEADD(-1 MONTH TO :M), :CLOSING, 0);
    EXIT;
  END
  -- Dated back into an earlier month: it closes every month from its own up
  -- to the latest one where its key is higher, or that had no closing yet.
  EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :M, DATEADD(-1 MONTH TO :OLDMONTH), :ID, 1);
END^

SET TERM ; ^
