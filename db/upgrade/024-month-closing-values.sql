/*
 * Upgrade step 24: values in the month closings. Each closing keeps its
 * row's date, balance and prices beside its key, so that stock and its sums
 * on a past date read the closings rather than a ledger row per goods item;
 * the procedures that keep the closings keep the values (a row's values
 * rewritten, as the balance repair does, reach the closings that are that
 * row), and the existing closings take theirs from their rows.
 */

SET TERM ^ ;

/*
 * Kept balances: the closings of the pair's months FROMM to TOM (first days)
 * set to ID, or with RAISE = 1 raised to ID where lower or missing, each with
 * the row's date, balance and prices (DT, QTY, COST, PRICE; looked up by ID
 * when DT is not given: a row being inserted is not there to look up). A
 * year's row is added when a closing comes to it and goes when its last one
 * is cleared (ID NULL), so that the rows are those a rebuild writes.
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
  IF (ID IS NOT NULL AND DT IS NULL) THEN
    SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR
      FROM TOSTATOK O
     WHERE O.FID = :ID
      INTO :DT, :QTY, :COST, :PRICE;
  Y = EXTRACT(YEAR FROM FROMM);
  WHILE (Y <= EXTRACT(YEAR FROM TOM)) DO
  BEGIN
    A = IIF(Y = EXTRACT(YEAR FROM FROMM), EXTRACT(MONTH FROM FROMM), 1);
    B = IIF(Y = EXTRACT(YEAR FROM TOM), EXTRACT(MONTH FROM TOM), 12);
    -- The keys go last: the values' conditions read the keys as they were.
    UPDATE TOSTATOK_CLOSE
       SET D1 = IIF(1 BETWEEN :A AND :B AND (:RAISE = 0 OR F1 IS NULL OR F1 < :ID), :DT, D1),
           D2 = IIF(2 BETWEEN :A AND :B AND (:RAISE = 0 OR F2 IS NULL OR F2 < :ID), :DT, D2),
           D3 = IIF(3 BETWEEN :A AND :B AND (:RAISE = 0 OR F3 IS NULL OR F3 < :ID), :DT, D3),
           D4 = IIF(4 BETWEEN :A AND :B AND (:RAISE = 0 OR F4 IS NULL OR F4 < :ID), :DT, D4),
           D5 = IIF(5 BETWEEN :A AND :B AND (:RAISE = 0 OR F5 IS NULL OR F5 < :ID), :DT, D5),
           D6 = IIF(6 BETWEEN :A AND :B AND (:RAISE = 0 OR F6 IS NULL OR F6 < :ID), :DT, D6),
           D7 = IIF(7 BETWEEN :A AND :B AND (:RAISE = 0 OR F7 IS NULL OR F7 < :ID), :DT, D7),
           D8 = IIF(8 BETWEEN :A AND :B AND (:RAISE = 0 OR F8 IS NULL OR F8 < :ID), :DT, D8),
           D9 = IIF(9 BETWEEN :A AND :B AND (:RAISE = 0 OR F9 IS NULL OR F9 < :ID), :DT, D9),
           D10 = IIF(10 BETWEEN :A AND :B AND (:RAISE = 0 OR F10 IS NULL OR F10 < :ID), :DT, D10),
           D11 = IIF(11 BETWEEN :A AND :B AND (:RAISE = 0 OR F11 IS NULL OR F11 < :ID), :DT, D11),
           D12 = IIF(12 BETWEEN :A AND :B AND (:RAISE = 0 OR F12 IS NULL OR F12 < :ID), :DT, D12),
           Q1 = IIF(1 BETWEEN :A AND :B AND (:RAISE = 0 OR F1 IS NULL OR F1 < :ID), :QTY, Q1),
           Q2 = IIF(2 BETWEEN :A AND :B AND (:RAISE = 0 OR F2 IS NULL OR F2 < :ID), :QTY, Q2),
           Q3 = IIF(3 BETWEEN :A AND :B AND (:RAISE = 0 OR F3 IS NULL OR F3 < :ID), :QTY, Q3),
           Q4 = IIF(4 BETWEEN :A AND :B AND (:RAISE = 0 OR F4 IS NULL OR F4 < :ID), :QTY, Q4),
           Q5 = IIF(5 BETWEEN :A AND :B AND (:RAISE = 0 OR F5 IS NULL OR F5 < :ID), :QTY, Q5),
           Q6 = IIF(6 BETWEEN :A AND :B AND (:RAISE = 0 OR F6 IS NULL OR F6 < :ID), :QTY, Q6),
           Q7 = IIF(7 BETWEEN :A AND :B AND (:RAISE = 0 OR F7 IS NULL OR F7 < :ID), :QTY, Q7),
           Q8 = IIF(8 BETWEEN :A AND :B AND (:RAISE = 0 OR F8 IS NULL OR F8 < :ID), :QTY, Q8),
           Q9 = IIF(9 BETWEEN :A AND :B AND (:RAISE = 0 OR F9 IS NULL OR F9 < :ID), :QTY, Q9),
           Q10 = IIF(10 BETWEEN :A AND :B AND (:RAISE = 0 OR F10 IS NULL OR F10 < :ID), :QTY, Q10),
           Q11 = IIF(11 BETWEEN :A AND :B AND (:RAISE = 0 OR F11 IS NULL OR F11 < :ID), :QTY, Q11),
           Q12 = IIF(12 BETWEEN :A AND :B AND (:RAISE = 0 OR F12 IS NULL OR F12 < :ID), :QTY, Q12),
           Z1 = IIF(1 BETWEEN :A AND :B AND (:RAISE = 0 OR F1 IS NULL OR F1 < :ID), :COST, Z1),
           Z2 = IIF(2 BETWEEN :A AND :B AND (:RAISE = 0 OR F2 IS NULL OR F2 < :ID), :COST, Z2),
           Z3 = IIF(3 BETWEEN :A AND :B AND (:RAISE = 0 OR F3 IS NULL OR F3 < :ID), :COST, Z3),
           Z4 = IIF(4 BETWEEN :A AND :B AND (:RAISE = 0 OR F4 IS NULL OR F4 < :ID), :COST, Z4),
           Z5 = IIF(5 BETWEEN :A AND :B AND (:RAISE = 0 OR F5 IS NULL OR F5 < :ID), :COST, Z5),
           Z6 = IIF(6 BETWEEN :A AND :B AND (:RAISE = 0 OR F6 IS NULL OR F6 < :ID), :COST, Z6),
           Z7 = IIF(7 BETWEEN :A AND :B AND (:RAISE = 0 OR F7 IS NULL OR F7 < :ID), :COST, Z7),
           Z8 = IIF(8 BETWEEN :A AND :B AND (:RAISE = 0 OR F8 IS NULL OR F8 < :ID), :COST, Z8),
           Z9 = IIF(9 BETWEEN :A AND :B AND (:RAISE = 0 OR F9 IS NULL OR F9 < :ID), :COST, Z9),
           Z10 = IIF(10 BETWEEN :A AND :B AND (:RAISE = 0 OR F10 IS NULL OR F10 < :ID), :COST, Z10),
           Z11 = IIF(11 BETWEEN :A AND :B AND (:RAISE = 0 OR F11 IS NULL OR F11 < :ID), :COST, Z11),
           Z12 = IIF(12 BETWEEN :A AND :B AND (:RAISE = 0 OR F12 IS NULL OR F12 < :ID), :COST, Z12),
           R1 = IIF(1 BETWEEN :A AND :B AND (:RAISE = 0 OR F1 IS NULL OR F1 < :ID), :PRICE, R1),
           R2 = IIF(2 BETWEEN :A AND :B AND (:RAISE = 0 OR F2 IS NULL OR F2 < :ID), :PRICE, R2),
           R3 = IIF(3 BETWEEN :A AND :B AND (:RAISE = 0 OR F3 IS NULL OR F3 < :ID), :PRICE, R3),
           R4 = IIF(4 BETWEEN :A AND :B AND (:RAISE = 0 OR F4 IS NULL OR F4 < :ID), :PRICE, R4),
           R5 = IIF(5 BETWEEN :A AND :B AND (:RAISE = 0 OR F5 IS NULL OR F5 < :ID), :PRICE, R5),
           R6 = IIF(6 BETWEEN :A AND :B AND (:RAISE = 0 OR F6 IS NULL OR F6 < :ID), :PRICE, R6),
           R7 = IIF(7 BETWEEN :A AND :B AND (:RAISE = 0 OR F7 IS NULL OR F7 < :ID), :PRICE, R7),
           R8 = IIF(8 BETWEEN :A AND :B AND (:RAISE = 0 OR F8 IS NULL OR F8 < :ID), :PRICE, R8),
           R9 = IIF(9 BETWEEN :A AND :B AND (:RAISE = 0 OR F9 IS NULL OR F9 < :ID), :PRICE, R9),
           R10 = IIF(10 BETWEEN :A AND :B AND (:RAISE = 0 OR F10 IS NULL OR F10 < :ID), :PRICE, R10),
           R11 = IIF(11 BETWEEN :A AND :B AND (:RAISE = 0 OR F11 IS NULL OR F11 < :ID), :PRICE, R11),
           R12 = IIF(12 BETWEEN :A AND :B AND (:RAISE = 0 OR F12 IS NULL OR F12 < :ID), :PRICE, R12),
           F1 = IIF(1 BETWEEN :A AND :B, IIF(:RAISE = 1, MAXVALUE(COALESCE(F1, :ID), :ID), :ID), F1),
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
        INSERT INTO TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11, D12, Q1, Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9, Q10, Q11, Q12, Z1, Z2, Z3, Z4, Z5, Z6, Z7, Z8, Z9, Z10, Z11, Z12, R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12)
        VALUES (:SKLAD, :Y, :TOVAR,
            IIF(1 BETWEEN :A AND :B, :ID, NULL), IIF(2 BETWEEN :A AND :B, :ID, NULL), IIF(3 BETWEEN :A AND :B, :ID, NULL),
            IIF(4 BETWEEN :A AND :B, :ID, NULL), IIF(5 BETWEEN :A AND :B, :ID, NULL), IIF(6 BETWEEN :A AND :B, :ID, NULL),
            IIF(7 BETWEEN :A AND :B, :ID, NULL), IIF(8 BETWEEN :A AND :B, :ID, NULL), IIF(9 BETWEEN :A AND :B, :ID, NULL),
            IIF(10 BETWEEN :A AND :B, :ID, NULL), IIF(11 BETWEEN :A AND :B, :ID, NULL), IIF(12 BETWEEN :A AND :B, :ID, NULL),
            IIF(1 BETWEEN :A AND :B, :DT, NULL), IIF(2 BETWEEN :A AND :B, :DT, NULL), IIF(3 BETWEEN :A AND :B, :DT, NULL),
            IIF(4 BETWEEN :A AND :B, :DT, NULL), IIF(5 BETWEEN :A AND :B, :DT, NULL), IIF(6 BETWEEN :A AND :B, :DT, NULL),
            IIF(7 BETWEEN :A AND :B, :DT, NULL), IIF(8 BETWEEN :A AND :B, :DT, NULL), IIF(9 BETWEEN :A AND :B, :DT, NULL),
            IIF(10 BETWEEN :A AND :B, :DT, NULL), IIF(11 BETWEEN :A AND :B, :DT, NULL), IIF(12 BETWEEN :A AND :B, :DT, NULL),
            IIF(1 BETWEEN :A AND :B, :QTY, NULL), IIF(2 BETWEEN :A AND :B, :QTY, NULL), IIF(3 BETWEEN :A AND :B, :QTY, NULL),
            IIF(4 BETWEEN :A AND :B, :QTY, NULL), IIF(5 BETWEEN :A AND :B, :QTY, NULL), IIF(6 BETWEEN :A AND :B, :QTY, NULL),
            IIF(7 BETWEEN :A AND :B, :QTY, NULL), IIF(8 BETWEEN :A AND :B, :QTY, NULL), IIF(9 BETWEEN :A AND :B, :QTY, NULL),
            IIF(10 BETWEEN :A AND :B, :QTY, NULL), IIF(11 BETWEEN :A AND :B, :QTY, NULL), IIF(12 BETWEEN :A AND :B, :QTY, NULL),
            IIF(1 BETWEEN :A AND :B, :COST, NULL), IIF(2 BETWEEN :A AND :B, :COST, NULL), IIF(3 BETWEEN :A AND :B, :COST, NULL),
            IIF(4 BETWEEN :A AND :B, :COST, NULL), IIF(5 BETWEEN :A AND :B, :COST, NULL), IIF(6 BETWEEN :A AND :B, :COST, NULL),
            IIF(7 BETWEEN :A AND :B, :COST, NULL), IIF(8 BETWEEN :A AND :B, :COST, NULL), IIF(9 BETWEEN :A AND :B, :COST, NULL),
            IIF(10 BETWEEN :A AND :B, :COST, NULL), IIF(11 BETWEEN :A AND :B, :COST, NULL), IIF(12 BETWEEN :A AND :B, :COST, NULL),
            IIF(1 BETWEEN :A AND :B, :PRICE, NULL), IIF(2 BETWEEN :A AND :B, :PRICE, NULL), IIF(3 BETWEEN :A AND :B, :PRICE, NULL),
            IIF(4 BETWEEN :A AND :B, :PRICE, NULL), IIF(5 BETWEEN :A AND :B, :PRICE, NULL), IIF(6 BETWEEN :A AND :B, :PRICE, NULL),
            IIF(7 BETWEEN :A AND :B, :PRICE, NULL), IIF(8 BETWEEN :A AND :B, :PRICE, NULL), IIF(9 BETWEEN :A AND :B, :PRICE, NULL),
            IIF(10 BETWEEN :A AND :B, :PRICE, NULL), IIF(11 BETWEEN :A AND :B, :PRICE, NULL), IIF(12 BETWEEN :A AND :B, :PRICE, NULL));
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
 * Kept balances: the ledger row ID of the pair, dated DT, now holds balance
 * QTY and prices COST and PRICE (the balance repair, a price rewritten):
 * every closing that is that row takes them. Its closings lie in its own
 * month and after it, in the pair's rows of those years.
 */
CREATE PROCEDURE SP_KEPT_CLOSE_ROW (
  SKLAD  INTEGER,
  TOVAR  INTEGER,
  ID     INTEGER,
  DT     DATE,
  QTY    DOUBLE PRECISION,
  COST   DOUBLE PRECISION,
  PRICE  DOUBLE PRECISION
)
AS
BEGIN
  UPDATE TOSTATOK_CLOSE
     SET Q1 = IIF(F1 = :ID, :QTY, Q1),
         Q2 = IIF(F2 = :ID, :QTY, Q2),
         Q3 = IIF(F3 = :ID, :QTY, Q3),
         Q4 = IIF(F4 = :ID, :QTY, Q4),
         Q5 = IIF(F5 = :ID, :QTY, Q5),
         Q6 = IIF(F6 = :ID, :QTY, Q6),
         Q7 = IIF(F7 = :ID, :QTY, Q7),
         Q8 = IIF(F8 = :ID, :QTY, Q8),
         Q9 = IIF(F9 = :ID, :QTY, Q9),
         Q10 = IIF(F10 = :ID, :QTY, Q10),
         Q11 = IIF(F11 = :ID, :QTY, Q11),
         Q12 = IIF(F12 = :ID, :QTY, Q12),
         Z1 = IIF(F1 = :ID, :COST, Z1),
         Z2 = IIF(F2 = :ID, :COST, Z2),
         Z3 = IIF(F3 = :ID, :COST, Z3),
         Z4 = IIF(F4 = :ID, :COST, Z4),
         Z5 = IIF(F5 = :ID, :COST, Z5),
         Z6 = IIF(F6 = :ID, :COST, Z6),
         Z7 = IIF(F7 = :ID, :COST, Z7),
         Z8 = IIF(F8 = :ID, :COST, Z8),
         Z9 = IIF(F9 = :ID, :COST, Z9),
         Z10 = IIF(F10 = :ID, :COST, Z10),
         Z11 = IIF(F11 = :ID, :COST, Z11),
         Z12 = IIF(F12 = :ID, :COST, Z12),
         R1 = IIF(F1 = :ID, :PRICE, R1),
         R2 = IIF(F2 = :ID, :PRICE, R2),
         R3 = IIF(F3 = :ID, :PRICE, R3),
         R4 = IIF(F4 = :ID, :PRICE, R4),
         R5 = IIF(F5 = :ID, :PRICE, R5),
         R6 = IIF(F6 = :ID, :PRICE, R6),
         R7 = IIF(F7 = :ID, :PRICE, R7),
         R8 = IIF(F8 = :ID, :PRICE, R8),
         R9 = IIF(F9 = :ID, :PRICE, R9),
         R10 = IIF(F10 = :ID, :PRICE, R10),
         R11 = IIF(F11 = :ID, :PRICE, R11),
         R12 = IIF(F12 = :ID, :PRICE, R12)
   WHERE FTOVAR = :TOVAR AND FSCLAD = :SKLAD AND FYEAR >= EXTRACT(YEAR FROM :DT)
     AND (F1 = :ID OR F2 = :ID OR F3 = :ID OR F4 = :ID OR F5 = :ID OR F6 = :ID OR F7 = :ID OR F8 = :ID OR F9 = :ID OR F10 = :ID OR F11 = :ID OR F12 = :ID)
   PLAN (TOSTATOK_CLOSE INDEX (IDX_TOSTATOK_CLOSE_PAIR));
END^

/*
 * Kept balances: a ledger row of the pair with key ID dated DT is being
 * inserted (not yet visible) into a pair whose latest month was OLDMONTH, and
 * DT lies in another month, with balance QTY and prices COST and PRICE (the
 * closings it becomes keep them). CLOSING is the pair's newest dated row so far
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
  EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :M, DATEADD(-1 MONTH TO :OLDMONTH), :ID, 1, :DT, :QTY, :COST, :PRICE);
END^

/*
 * FITOGO = balance of the row of the same goods and warehouse with the
 * highest FID below this one (0 if none), plus FKOL for FKODOB 1, minus
 * FKOL for FKODOB 2, unchanged otherwise (stocktaking rows included).
 * "Below this FID" rather than "newest": the trimming inserts opening rows
 * with keys counted down under existing rows.
 * BEFORE INSERT only: the balance repair and the trimming rewrite FITOGO
 * afterwards and must keep their values.
 * Then the kept balances. The pair's TOSTATOK_LAST row is written even when
 * this row is not the newest: that write is the pair's lock. Two desks
 * posting the same goods at once cannot both pass it: the program's
 * transactions are snapshot transactions that wait, so the second one waits
 * for the first to end and, if the first committed, fails with an update
 * conflict (a pair new to the warehouse: a key violation) and its posting
 * is rolled back whole, to be posted again. A transaction that passed it saw
 * the pair's rows as they are now: neither the kept rows nor FITOGO are
 * built on a stale view (before the kept rows, two desks could chain from
 * the same row).
 */
CREATE TRIGGER TOSTATOK_BI FOR TOSTATOK
ACTIVE BEFORE INSERT POSITION 0
AS
  DECLARE VARIABLE PREV DOUBLE PRECISION;
  DECLARE VARIABLE NM DATE;
  DECLARE VARIABLE OLDID INTEGER;
  DECLARE VARIABLE OLDDATE DATE;
  DECLARE VARIABLE OLDMONTH DATE;
BEGIN
  IF (NEW.FID IS NULL) THEN
    NEW.FID = GEN_ID(GEN_TOSTATOK_ID, 1);

  PREV = NULL;
  -- Ordered on all three columns so that IDX_TOSTATOK_TOVAR_SKLAD_ID is walked
  -- from NEW.FID down (one probe); "order by fid desc" alone with the FID bound
  -- makes the optimizer pick IDX_TOSTATOK_ID_DESC and scan.
  SELECT FIRST 1 T.FITOGO
    FROM TOSTATOK T
   WHERE T.FTOVAR = NEW.FTOVAR
     AND T.FSCLAD = NEW.FSCLAD
     AND T.FID < NEW.FID
   ORDER BY T.FTOVAR DESC, T.FSCLAD DESC, T.FID DESC
    INTO :PREV;
  PREV = COALESCE(PREV, 0);

  IF (NEW.FKODOB = 1) THEN
    NEW.FITOGO = PREV + COALESCE(NEW.FKOL, 0);
  ELSE IF (NEW.FKODOB = 2) THEN
    NEW.FITOGO = PREV - COALESCE(NEW.FKOL, 0);
  ELSE
    NEW.FITOGO = PREV;

  IF (NEW.FTOVAR IS NULL OR NEW.FSCLAD IS NULL) THEN
    EXIT;
  NM = DATEADD(1 - EXTRACT(DAY FROM NEW.FDATE) DAY TO NEW.FDATE);
  -- The usual row: the pair's newest by key, dated in the pair's latest
  -- month. The month closings stay as they are: one UPDATE.
  UPDATE TOSTATOK_LAST
     SET FID = NEW.FID, FNUMDOC = NEW.FNUMDOC, FDATE = NEW.FDATE, FTIME = NEW.FTIME,
         FKOL = NEW.FKOL, FUP = NEW.FUP, FCENAZ = NEW.FCENAZ, FCENAR = NEW.FCENAR,
         FSUMZS = NEW.FSUMZS, FSUMRS = NEW.FSUMRS, FNS = NEW.FNS, FPFIRM = NEW.FPFIRM,
         FKODOB = NEW.FKODOB, FITOGO = NEW.FITOGO, FCODEDOC = NEW.FCODEDOC
   WHERE FSCLAD = NEW.FSCLAD AND FTOVAR = NEW.FTOVAR AND FID < NEW.FID AND FMONTH = :NM;
  IF (ROW_COUNT > 0) THEN
    EXIT;

  -- A new month, a row dated back or undated, a key below the newest, a
  -- pair's first row.
  OLDID = NULL;
  SELECT K.FID, K.FDATE, K.FMONTH
    FROM TOSTATOK_LAST K
   WHERE K.FSCLAD = NEW.FSCLAD AND K.FTOVAR = NEW.FTOVAR
    INTO :OLDID, :OLDDATE, :OLDMONTH;
  IF (OLDID IS NULL) THEN
  BEGIN
    -- A pair's first row: the goods' catalogue columns come with it.
    INSERT INTO TOSTATOK_LAST (FSCLAD, FTOVAR, FID, FNUMDOC, FDATE, FTIME, FKOL, FUP,
           FCENAZ, FCENAR, FSUMZS, FSUMRS, FNS, FPFIRM, FKODOB, FITOGO, FCODEDOC, FMONTH,
           FDESCR, FGROUP, FSHKOD2, FKOD)
    SELECT NEW.FSCLAD, NEW.FTOVAR, NEW.FID, NEW.FNUMDOC, NEW.FDATE, NEW.FTIME, NEW.FKOL, NEW.FUP,
           NEW.FCENAZ, NEW.FCENAR, NEW.FSUMZS, NEW.FSUMRS, NEW.FNS, NEW.FPFIRM, NEW.FKODOB,
           NEW.FITOGO, NEW.FCODEDOC, :NM, N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD
      FROM RDB$DATABASE
      LEFT JOIN TNOMENKL N ON N.FID = NEW.FTOVAR;
    EXIT;
  END
  -- Written also when this row is not the newest: the pair's lock.
  UPDATE TOSTATOK_LAST SET FMONTH = IIF(FMONTH IS NULL OR FMONTH < :NM, :NM, FMONTH)
   WHERE FSCLAD = NEW.FSCLAD AND FTOVAR = NEW.FTOVAR;
  IF (OLDID < NEW.FID) THEN
    UPDATE TOSTATOK_LAST
       SET FID = NEW.FID, FNUMDOC = NEW.FNUMDOC, FDATE = NEW.FDATE, FTIME = NEW.FTIME,
           FKOL = NEW.FKOL, FUP = NEW.FUP, FCENAZ = NEW.FCENAZ, FCENAR = NEW.FCENAR,
           FSUMZS = NEW.FSUMZS, FSUMRS = NEW.FSUMRS, FNS = NEW.FNS, FPFIRM = NEW.FPFIRM,
           FKODOB = NEW.FKODOB, FITOGO = NEW.FITOGO, FCODEDOC = NEW.FCODEDOC
     WHERE FSCLAD = NEW.FSCLAD AND FTOVAR = NEW.FTOVAR;
  IF (NM <> OLDMONTH) THEN
    EXECUTE PROCEDURE SP_KEPT_ADD(NEW.FSCLAD, NEW.FTOVAR, NEW.FID, NEW.FDATE, :OLDMONTH,
                                  IIF(OLDDATE IS NULL, NULL, OLDID), NEW.FITOGO, NEW.FCENAZ, NEW.FCENAR);
END^

-- A moved row (key, date, goods, warehouse) is maintenance, rare: the pairs
-- it left and came to are worked out again whole. Another rewrite (FITOGO by
-- the balance repair, prices) only needs the copy in TOSTATOK_LAST, when it
-- is the pair's newest row, and the values of the closings that are the row.
CREATE TRIGGER TOSTATOK_AU FOR TOSTATOK
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (NEW.FID IS DISTINCT FROM OLD.FID OR NEW.FDATE IS DISTINCT FROM OLD.FDATE
      OR NEW.FTOVAR IS DISTINCT FROM OLD.FTOVAR OR NEW.FSCLAD IS DISTINCT FROM OLD.FSCLAD) THEN
  BEGIN
    IF (OLD.FTOVAR IS NOT NULL AND OLD.FSCLAD IS NOT NULL) THEN
      EXECUTE PROCEDURE SP_KEPT_PAIR(OLD.FSCLAD, OLD.FTOVAR);
    IF (NEW.FTOVAR IS NOT NULL AND NEW.FSCLAD IS NOT NULL
        AND (NEW.FTOVAR IS DISTINCT FROM OLD.FTOVAR OR NEW.FSCLAD IS DISTINCT FROM OLD.FSCLAD)) THEN
      EXECUTE PROCEDURE SP_KEPT_PAIR(NEW.FSCLAD, NEW.FTOVAR);
  END
  ELSE
  BEGIN
    IF (NEW.FTOVAR IS NOT NULL AND NEW.FSCLAD IS NOT NULL AND NEW.FDATE IS NOT NULL
        AND (NEW.FITOGO IS DISTINCT FROM OLD.FITOGO OR NEW.FCENAZ IS DISTINCT FROM OLD.FCENAZ
             OR NEW.FCENAR IS DISTINCT FROM OLD.FCENAR)) THEN
      EXECUTE PROCEDURE SP_KEPT_CLOSE_ROW(NEW.FSCLAD, NEW.FTOVAR, NEW.FID, NEW.FDATE,
                                          NEW.FITOGO, NEW.FCENAZ, NEW.FCENAR);
    IF (EXISTS (SELECT 1 FROM TOSTATOK_LAST K
                 WHERE K.FSCLAD = NEW.FSCLAD AND K.FTOVAR = NEW.FTOVAR AND K.FID = NEW.FID)) THEN
      EXECUTE PROCEDURE SP_KEPT_LAST(NEW.FSCLAD, NEW.FTOVAR);
  END
END^

-- The closings' values from their rows: a year's closings mostly repeat a
-- row, which is looked up once for the months it closes in a row.
EXECUTE BLOCK AS
  DECLARE F1 INTEGER;
  DECLARE F2 INTEGER;
  DECLARE F3 INTEGER;
  DECLARE F4 INTEGER;
  DECLARE F5 INTEGER;
  DECLARE F6 INTEGER;
  DECLARE F7 INTEGER;
  DECLARE F8 INTEGER;
  DECLARE F9 INTEGER;
  DECLARE F10 INTEGER;
  DECLARE F11 INTEGER;
  DECLARE F12 INTEGER;
  DECLARE D1 DATE;
  DECLARE D2 DATE;
  DECLARE D3 DATE;
  DECLARE D4 DATE;
  DECLARE D5 DATE;
  DECLARE D6 DATE;
  DECLARE D7 DATE;
  DECLARE D8 DATE;
  DECLARE D9 DATE;
  DECLARE D10 DATE;
  DECLARE D11 DATE;
  DECLARE D12 DATE;
  DECLARE Q1 DOUBLE PRECISION;
  DECLARE Q2 DOUBLE PRECISION;
  DECLARE Q3 DOUBLE PRECISION;
  DECLARE Q4 DOUBLE PRECISION;
  DECLARE Q5 DOUBLE PRECISION;
  DECLARE Q6 DOUBLE PRECISION;
  DECLARE Q7 DOUBLE PRECISION;
  DECLARE Q8 DOUBLE PRECISION;
  DECLARE Q9 DOUBLE PRECISION;
  DECLARE Q10 DOUBLE PRECISION;
  DECLARE Q11 DOUBLE PRECISION;
  DECLARE Q12 DOUBLE PRECISION;
  DECLARE Z1 DOUBLE PRECISION;
  DECLARE Z2 DOUBLE PRECISION;
  DECLARE Z3 DOUBLE PRECISION;
  DECLARE Z4 DOUBLE PRECISION;
  DECLARE Z5 DOUBLE PRECISION;
  DECLARE Z6 DOUBLE PRECISION;
  DECLARE Z7 DOUBLE PRECISION;
  DECLARE Z8 DOUBLE PRECISION;
  DECLARE Z9 DOUBLE PRECISION;
  DECLARE Z10 DOUBLE PRECISION;
  DECLARE Z11 DOUBLE PRECISION;
  DECLARE Z12 DOUBLE PRECISION;
  DECLARE R1 DOUBLE PRECISION;
  DECLARE R2 DOUBLE PRECISION;
  DECLARE R3 DOUBLE PRECISION;
  DECLARE R4 DOUBLE PRECISION;
  DECLARE R5 DOUBLE PRECISION;
  DECLARE R6 DOUBLE PRECISION;
  DECLARE R7 DOUBLE PRECISION;
  DECLARE R8 DOUBLE PRECISION;
  DECLARE R9 DOUBLE PRECISION;
  DECLARE R10 DOUBLE PRECISION;
  DECLARE R11 DOUBLE PRECISION;
  DECLARE R12 DOUBLE PRECISION;
  DECLARE LID INTEGER;
  DECLARE LD DATE;
  DECLARE LQ DOUBLE PRECISION;
  DECLARE LZ DOUBLE PRECISION;
  DECLARE LR DOUBLE PRECISION;
BEGIN
  FOR SELECT F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12
        FROM TOSTATOK_CLOSE
        INTO :F1, :F2, :F3, :F4, :F5, :F6, :F7, :F8, :F9, :F10, :F11, :F12
      AS CURSOR C
  DO
  BEGIN
    LID = NULL;
    IF (F1 IS DISTINCT FROM LID AND F1 IS NOT NULL) THEN
    BEGIN
      LID = F1;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D1 = IIF(F1 IS NULL, NULL, LD); Q1 = IIF(F1 IS NULL, NULL, LQ); Z1 = IIF(F1 IS NULL, NULL, LZ); R1 = IIF(F1 IS NULL, NULL, LR);
    IF (F2 IS DISTINCT FROM LID AND F2 IS NOT NULL) THEN
    BEGIN
      LID = F2;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D2 = IIF(F2 IS NULL, NULL, LD); Q2 = IIF(F2 IS NULL, NULL, LQ); Z2 = IIF(F2 IS NULL, NULL, LZ); R2 = IIF(F2 IS NULL, NULL, LR);
    IF (F3 IS DISTINCT FROM LID AND F3 IS NOT NULL) THEN
    BEGIN
      LID = F3;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D3 = IIF(F3 IS NULL, NULL, LD); Q3 = IIF(F3 IS NULL, NULL, LQ); Z3 = IIF(F3 IS NULL, NULL, LZ); R3 = IIF(F3 IS NULL, NULL, LR);
    IF (F4 IS DISTINCT FROM LID AND F4 IS NOT NULL) THEN
    BEGIN
      LID = F4;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D4 = IIF(F4 IS NULL, NULL, LD); Q4 = IIF(F4 IS NULL, NULL, LQ); Z4 = IIF(F4 IS NULL, NULL, LZ); R4 = IIF(F4 IS NULL, NULL, LR);
    IF (F5 IS DISTINCT FROM LID AND F5 IS NOT NULL) THEN
    BEGIN
      LID = F5;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D5 = IIF(F5 IS NULL, NULL, LD); Q5 = IIF(F5 IS NULL, NULL, LQ); Z5 = IIF(F5 IS NULL, NULL, LZ); R5 = IIF(F5 IS NULL, NULL, LR);
    IF (F6 IS DISTINCT FROM LID AND F6 IS NOT NULL) THEN
    BEGIN
      LID = F6;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D6 = IIF(F6 IS NULL, NULL, LD); Q6 = IIF(F6 IS NULL, NULL, LQ); Z6 = IIF(F6 IS NULL, NULL, LZ); R6 = IIF(F6 IS NULL, NULL, LR);
    IF (F7 IS DISTINCT FROM LID AND F7 IS NOT NULL) THEN
    BEGIN
      LID = F7;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D7 = IIF(F7 IS NULL, NULL, LD); Q7 = IIF(F7 IS NULL, NULL, LQ); Z7 = IIF(F7 IS NULL, NULL, LZ); R7 = IIF(F7 IS NULL, NULL, LR);
    IF (F8 IS DISTINCT FROM LID AND F8 IS NOT NULL) THEN
    BEGIN
      LID = F8;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D8 = IIF(F8 IS NULL, NULL, LD); Q8 = IIF(F8 IS NULL, NULL, LQ); Z8 = IIF(F8 IS NULL, NULL, LZ); R8 = IIF(F8 IS NULL, NULL, LR);
    IF (F9 IS DISTINCT FROM LID AND F9 IS NOT NULL) THEN
    BEGIN
      LID = F9;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D9 = IIF(F9 IS NULL, NULL, LD); Q9 = IIF(F9 IS NULL, NULL, LQ); Z9 = IIF(F9 IS NULL, NULL, LZ); R9 = IIF(F9 IS NULL, NULL, LR);
    IF (F10 IS DISTINCT FROM LID AND F10 IS NOT NULL) THEN
    BEGIN
      LID = F10;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D10 = IIF(F10 IS NULL, NULL, LD); Q10 = IIF(F10 IS NULL, NULL, LQ); Z10 = IIF(F10 IS NULL, NULL, LZ); R10 = IIF(F10 IS NULL, NULL, LR);
    IF (F11 IS DISTINCT FROM LID AND F11 IS NOT NULL) THEN
    BEGIN
      LID = F11;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D11 = IIF(F11 IS NULL, NULL, LD); Q11 = IIF(F11 IS NULL, NULL, LQ); Z11 = IIF(F11 IS NULL, NULL, LZ); R11 = IIF(F11 IS NULL, NULL, LR);
    IF (F12 IS DISTINCT FROM LID AND F12 IS NOT NULL) THEN
    BEGIN
      LID = F12;
      SELECT O.FDATE, O.FITOGO, O.FCENAZ, O.FCENAR FROM TOSTATOK O WHERE O.FID = :LID INTO :LD, :LQ, :LZ, :LR;
    END
    D12 = IIF(F12 IS NULL, NULL, LD); Q12 = IIF(F12 IS NULL, NULL, LQ); Z12 = IIF(F12 IS NULL, NULL, LZ); R12 = IIF(F12 IS NULL, NULL, LR);
    UPDATE TOSTATOK_CLOSE
       SET D1 = :D1,
           D2 = :D2,
           D3 = :D3,
           D4 = :D4,
           D5 = :D5,
           D6 = :D6,
           D7 = :D7,
           D8 = :D8,
           D9 = :D9,
           D10 = :D10,
           D11 = :D11,
           D12 = :D12,
           Q1 = :Q1,
           Q2 = :Q2,
           Q3 = :Q3,
           Q4 = :Q4,
           Q5 = :Q5,
           Q6 = :Q6,
           Q7 = :Q7,
           Q8 = :Q8,
           Q9 = :Q9,
           Q10 = :Q10,
           Q11 = :Q11,
           Q12 = :Q12,
           Z1 = :Z1,
           Z2 = :Z2,
           Z3 = :Z3,
           Z4 = :Z4,
           Z5 = :Z5,
           Z6 = :Z6,
           Z7 = :Z7,
           Z8 = :Z8,
           Z9 = :Z9,
           Z10 = :Z10,
           Z11 = :Z11,
           Z12 = :Z12,
           R1 = :R1,
           R2 = :R2,
           R3 = :R3,
           R4 = :R4,
           R5 = :R5,
           R6 = :R6,
           R7 = :R7,
           R8 = :R8,
           R9 = :R9,
           R10 = :R10,
           R11 = :R11,
           R12 = :R12
     WHERE CURRENT OF C;
  END
END^

SET TERM ; ^
