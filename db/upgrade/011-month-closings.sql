/*
 * Upgrade step 11: month closings for every month. Stock on a date a year
 * back was a look-up per goods item of its last closing up to the date's
 * month; now every month from a pair's first one to the one before its
 * latest has its closing, so stock at a month's end is a plain read of that
 * month's closings, and stock on a date adds the rows of the date's own
 * month. The sparse closings are filled out into the new table, and the
 * procedures that kept and read them keep and read the new one. Step 12
 * drops the sparse ones (a table read in a step is dropped in a later one).
 */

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
  RAISE  SMALLINT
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
 * Kept balances: the pair's kept rows worked out again from all its ledger
 * rows (as stock::rebuildKeptBalances does for every pair). For maintenance
 * that moves rows between pairs, dates or keys.
 */
CREATE PROCEDURE SP_KEPT_PAIR (
  SKLAD  INTEGER,
  TOVAR  INTEGER
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE ID INTEGER;
  DECLARE VARIABLE PM DATE;
  DECLARE VARIABLE RUNMAX INTEGER;
BEGIN
  DELETE FROM TOSTATOK_CLOSE WHERE FTOVAR = :TOVAR AND FSCLAD = :SKLAD;
  EXECUTE PROCEDURE SP_KEPT_LAST(:SKLAD, :TOVAR);
  PM = NULL;
  FOR SELECT DATEADD(1 - EXTRACT(DAY FROM O.FDATE) DAY TO O.FDATE), MAX(O.FID)
        FROM TOSTATOK O
       WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FDATE IS NOT NULL
       GROUP BY 1
       ORDER BY 1
        INTO :M, :ID
  DO
  BEGIN
    -- The months from one with rows up to the next one's eve close on the
    -- highest key dated so far.
    IF (PM IS NULL) THEN
      RUNMAX = ID;
    ELSE
    BEGIN
      EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :PM, DATEADD(-1 MONTH TO :M), :RUNMAX, 0);
      RUNMAX = MAXVALUE(RUNMAX, ID);
    END
    PM = M;
  END
  UPDATE TOSTATOK_LAST SET FMONTH = :PM WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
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
  CLOSING   INTEGER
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

/*
 * Kept balances: the ledger row ID of the pair, dated DT, has been deleted.
 * Every closing that was that row is worked out again from the pair's ledger
 * rows below it, through IDX_TOSTATOK_TOVAR_SKLAD_ID; when the latest month
 * is left without a row of the pair, the latest month before it with rows
 * becomes the latest and loses its closings; a pair left without rows loses
 * its kept rows. Takes the pair's lock first (see TOSTATOK_BI).
 */
CREATE PROCEDURE SP_KEPT_REMOVE (
  SKLAD  INTEGER,
  TOVAR  INTEGER,
  ID     INTEGER,
  DT     DATE
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE X DATE;
  DECLARE VARIABLE CURID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
  DECLARE VARIABLE CLOSING INTEGER;
  DECLARE VARIABLE NEWID INTEGER;
  DECLARE VARIABLE LASTDATE DATE;
BEGIN
  CURID = NULL;
  UPDATE TOSTATOK_LAST SET FID = FID
   WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR
  RETURNING FID, FMONTH INTO :CURID, :LASTMONTH;
  IF (CURID = ID) THEN
    EXECUTE PROCEDURE SP_KEPT_LAST(:SKLAD, :TOVAR);

  IF (DT IS NULL OR CURID IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  -- ID was the highest key dated up to the end of its month and of each month
  -- after it whose closing it is; closings only rise from month to month, so
  -- those months come first, and the first other closing ends them.
  X = M;
  WHILE (X < LASTMONTH) DO
  BEGIN
    CLOSING = NULL;
    SELECT DECODE(EXTRACT(MONTH FROM :X),
                1, E.F1, 2, E.F2, 3, E.F3, 4, E.F4, 5, E.F5, 6, E.F6,
                7, E.F7, 8, E.F8, 9, E.F9, 10, E.F10, 11, E.F11, 12, E.F12)
      FROM TOSTATOK_CLOSE E
     WHERE E.FSCLAD = :SKLAD AND E.FYEAR = EXTRACT(YEAR FROM :X) AND E.FTOVAR = :TOVAR
      INTO :CLOSING;
    IF (CLOSING IS DISTINCT FROM ID) THEN
      LEAVE;
    NEWID = NULL;
    SELECT FIRST 1 O.FID
      FROM TOSTATOK O
     WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FID < :ID
       AND O.FDATE + 0 < DATEADD(1 MONTH TO :X)
     ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
      INTO :NEWID;
    EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :X, :X, :NEWID, 0);
    X = DATEADD(1 MONTH TO X);
  END
  -- "+ 0": the pair's rows through its index, not a warehouse's month by date.
  IF (M < LASTMONTH OR EXISTS (SELECT 1
                                 FROM TOSTATOK O
                                WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD
                                  AND O.FDATE + 0 >= :M AND O.FDATE + 0 < DATEADD(1 MONTH TO :M))) THEN
    EXIT;
  -- The latest month is empty: the latest month before it with rows is the
  -- latest now, and the newest row closes it and the months after it.
  LASTDATE = NULL;
  SELECT MAX(O.FDATE)
    FROM TOSTATOK O
   WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FDATE + 0 < :M
    INTO :LASTDATE;
  X = DATEADD(1 - EXTRACT(DAY FROM LASTDATE) DAY TO LASTDATE);
  IF (X IS NOT NULL) THEN
    EXECUTE PROCEDURE SP_KEPT_SET(:SKLAD, :TOVAR, :X, DATEADD(-1 MONTH TO :M), NULL, 0);
  UPDATE TOSTATOK_LAST SET FMONTH = :X WHERE FSCLAD = :SKLAD AND FTOVAR = :TOVAR;
END^

/*
 * The key of the pair's row with the highest FID among its rows dated on or
 * before DT; NULL when it has none. The kept newest row when that is dated
 * up to DT; otherwise a walk down the pair's rows to the first one dated up
 * to DT, from the closing of DT's month (from the newest row itself when
 * that month is the pair's latest or after it). SP_GETOSTATOK_A and _O hold
 * the same steps inline.
 */
CREATE PROCEDURE SP_OSTATOK_ID (
  SKLAD  INTEGER,
  TOVAR  INTEGER,
  DT     DATE
)
RETURNS (
  FID  INTEGER
)
AS
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE FROMID INTEGER;
  DECLARE VARIABLE LASTDATE DATE;
  DECLARE VARIABLE LASTMONTH DATE;
BEGIN
  FID = NULL;
  IF (DT IS NULL) THEN
    EXIT;
  FROMID = NULL;
  SELECT K.FID, K.FDATE, K.FMONTH
    FROM TOSTATOK_LAST K
   WHERE K.FSCLAD = :SKLAD AND K.FTOVAR = :TOVAR
    INTO :FROMID, :LASTDATE, :LASTMONTH;
  IF (LASTDATE <= DT) THEN
  BEGIN
    FID = FROMID;
    EXIT;
  END
  IF (LASTMONTH IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  IF (M < LASTMONTH) THEN
  BEGIN
    FROMID = NULL;
    SELECT DECODE(EXTRACT(MONTH FROM :M),
                1, E.F1, 2, E.F2, 3, E.F3, 4, E.F4, 5, E.F5, 6, E.F6,
                7, E.F7, 8, E.F8, 9, E.F9, 10, E.F10, 11, E.F11, 12, E.F12)
      FROM TOSTATOK_CLOSE E
     WHERE E.FSCLAD = :SKLAD AND E.FYEAR = EXTRACT(YEAR FROM :M) AND E.FTOVAR = :TOVAR
      INTO :FROMID;
  END
  IF (FROMID IS NOT NULL) THEN
    SELECT FIRST 1 O.FID
      FROM TOSTATOK O
     WHERE O.FTOVAR = :TOVAR AND O.FSCLAD = :SKLAD AND O.FID <= :FROMID
       AND O.FDATE + 0 <= :DT
     ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
      INTO :FID;
END^

/*
 * Stock of one warehouse on a date: for every goods item with ledger rows
 * in the warehouse dated on or before DT, its newest row by FID among
 * those, the balance's value (FITOGO x price of that row) and the goods'
 * catalogue fields. Goods missing from the catalogue still come out (with
 * empty catalogue fields) so maintenance can see them; zero balances and
 * deleted goods too: callers filter. In the order of goods keys.
 * The ledger keeps one balance per goods and warehouse, not per firm, so
 * FIRM is accepted for the callers' sake and not used.
 * A document posted later with an earlier date has the higher FID, so its
 * FITOGO also carries the movements it was posted after.
 * Walks the warehouse's kept newest rows, which carry the goods' catalogue
 * columns (a look-up per row cost about as much as the walk); only a pair
 * whose newest row is dated after DT asks its month closings and, for DT's
 * own month, walks down its ledger rows from the closing.
 * FDESCR and FSHKOD2 go out as VARCHAR holding the catalogue's padded text
 * (equal once trimmed, as every reader takes them): a UTF8 CHAR output is
 * measured character by character at every move, about a fifth of the
 * procedure's time per row.
 */
CREATE PROCEDURE SP_GETOSTATOK_A (
  FIRM   VARCHAR(12),
  SKLAD  INTEGER,
  DT     DATE
)
RETURNS (
  FID      INTEGER,
  FNUMDOC  CHAR(9),
  FDATE    DATE,
  FTIME    TIME,
  FTOVAR   INTEGER,
  FKOL     DOUBLE PRECISION,
  FUP      INTEGER,
  FCENAZ   DOUBLE PRECISION,
  FCENAR   DOUBLE PRECISION,
  FSUMZS   DOUBLE PRECISION,
  FSUMRS   DOUBLE PRECISION,
  FNS      INTEGER,
  FSCLAD   INTEGER,
  FPFIRM   CHAR(12),
  FKODOB   INTEGER,
  FITOGO   DOUBLE PRECISION,
  FDESCR   VARCHAR(420),
  FGROUP   INTEGER,
  FSHKOD2  VARCHAR(180),
  FKOD     CHAR(20)
)
AS
  DECLARE VARIABLE GOODS INTEGER;
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE MON SMALLINT;
  DECLARE VARIABLE Y SMALLINT;
  DECLARE VARIABLE FROMID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
BEGIN
  IF (DT IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  MON = EXTRACT(MONTH FROM M);
  Y = EXTRACT(YEAR FROM M);
  FOR SELECT K.FMONTH, K.FID, K.FNUMDOC, K.FDATE, K.FTIME, K.FTOVAR, K.FKOL, K.FUP,
             K.FCENAZ, K.FCENAR,
             COALESCE(K.FITOGO, 0) * COALESCE(K.FCENAZ, 0),
             COALESCE(K.FITOGO, 0) * COALESCE(K.FCENAR, 0),
             K.FNS, K.FSCLAD, K.FPFIRM, K.FKODOB, K.FITOGO,
             K.FDESCR, K.FGROUP, K.FSHKOD2, K.FKOD
        FROM TOSTATOK_LAST K
       WHERE K.FSCLAD = :SKLAD
       ORDER BY K.FSCLAD, K.FTOVAR
        INTO :LASTMONTH, :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
             :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
             :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO,
             :FDESCR, :FGROUP, :FSHKOD2, :FKOD
  DO
  BEGIN
    IF (FDATE <= DT) THEN
      SUSPEND;
    ELSE IF (LASTMONTH IS NOT NULL) THEN
    BEGIN
      -- As SP_OSTATOK_ID, inline: a call per row costs more than the row.
      GOODS = FTOVAR;
      FROMID = FID;
      IF (M < LASTMONTH) THEN
      BEGIN
        FROMID = NULL;
        SELECT DECODE(:MON,
                      1, E.F1, 2, E.F2, 3, E.F3, 4, E.F4, 5, E.F5, 6, E.F6,
                      7, E.F7, 8, E.F8, 9, E.F9, 10, E.F10, 11, E.F11, 12, E.F12)
          FROM TOSTATOK_CLOSE E
         WHERE E.FSCLAD = :SKLAD AND E.FYEAR = :Y AND E.FTOVAR = :GOODS
          INTO :FROMID;
      END
      FID = NULL;
      IF (FROMID IS NOT NULL) THEN
        SELECT FIRST 1 O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
               O.FCENAZ, O.FCENAR,
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
               O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
          FROM TOSTATOK O
         WHERE O.FTOVAR = :GOODS AND O.FSCLAD = :SKLAD AND O.FID <= :FROMID
           AND O.FDATE + 0 <= :DT
         ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
          INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
               :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
               :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
      IF (FID IS NOT NULL) THEN
        SUSPEND;
    END
  END
END^

/*
 * Stock of every warehouse on a date: as SP_GETOSTATOK_A, one row per
 * warehouse and goods item, in the order of warehouse and goods keys. On the
 * sale's path in pharmacy mode. Text columns as in SP_GETOSTATOK_A.
 */
CREATE PROCEDURE SP_GETOSTATOK_O (
  DT  DATE
)
RETURNS (
  FID      INTEGER,
  FNUMDOC  CHAR(9),
  FDATE    DATE,
  FTIME    TIME,
  FTOVAR   INTEGER,
  FKOL     DOUBLE PRECISION,
  FUP      INTEGER,
  FCENAZ   DOUBLE PRECISION,
  FCENAR   DOUBLE PRECISION,
  FSUMZS   DOUBLE PRECISION,
  FSUMRS   DOUBLE PRECISION,
  FNS      INTEGER,
  FSCLAD   INTEGER,
  FPFIRM   CHAR(12),
  FKODOB   INTEGER,
  FITOGO   DOUBLE PRECISION,
  FDESCR   VARCHAR(420),
  FGROUP   INTEGER,
  FSHKOD2  VARCHAR(180),
  FKOD     CHAR(20)
)
AS
  DECLARE VARIABLE SKLAD INTEGER;
  DECLARE VARIABLE GOODS INTEGER;
  DECLARE VARIABLE M DATE;
  DECLARE VARIABLE MON SMALLINT;
  DECLARE VARIABLE Y SMALLINT;
  DECLARE VARIABLE FROMID INTEGER;
  DECLARE VARIABLE LASTMONTH DATE;
BEGIN
  IF (DT IS NULL) THEN
    EXIT;
  M = DATEADD(1 - EXTRACT(DAY FROM DT) DAY TO DT);
  MON = EXTRACT(MONTH FROM M);
  Y = EXTRACT(YEAR FROM M);
  FOR SELECT K.FMONTH, K.FID, K.FNUMDOC, K.FDATE, K.FTIME, K.FTOVAR, K.FKOL, K.FUP,
             K.FCENAZ, K.FCENAR,
             COALESCE(K.FITOGO, 0) * COALESCE(K.FCENAZ, 0),
             COALESCE(K.FITOGO, 0) * COALESCE(K.FCENAR, 0),
             K.FNS, K.FSCLAD, K.FPFIRM, K.FKODOB, K.FITOGO,
             K.FDESCR, K.FGROUP, K.FSHKOD2, K.FKOD
        FROM TOSTATOK_LAST K
       ORDER BY K.FSCLAD, K.FTOVAR
        INTO :LASTMONTH, :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
             :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
             :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO,
             :FDESCR, :FGROUP, :FSHKOD2, :FKOD
  DO
  BEGIN
    IF (FDATE <= DT) THEN
      SUSPEND;
    ELSE IF (LASTMONTH IS NOT NULL) THEN
    BEGIN
      -- As SP_OSTATOK_ID, inline: a call per row costs more than the row.
      GOODS = FTOVAR;
      SKLAD = FSCLAD;
      FROMID = FID;
      IF (M < LASTMONTH) THEN
      BEGIN
        FROMID = NULL;
        SELECT DECODE(:MON,
                      1, E.F1, 2, E.F2, 3, E.F3, 4, E.F4, 5, E.F5, 6, E.F6,
                      7, E.F7, 8, E.F8, 9, E.F9, 10, E.F10, 11, E.F11, 12, E.F12)
          FROM TOSTATOK_CLOSE E
         WHERE E.FSCLAD = :SKLAD AND E.FYEAR = :Y AND E.FTOVAR = :GOODS
          INTO :FROMID;
      END
      FID = NULL;
      IF (FROMID IS NOT NULL) THEN
        SELECT FIRST 1 O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP,
               O.FCENAZ, O.FCENAR,
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0),
               COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
               O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
          FROM TOSTATOK O
         WHERE O.FTOVAR = :GOODS AND O.FSCLAD = :SKLAD AND O.FID <= :FROMID
           AND O.FDATE + 0 <= :DT
         ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
          INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP,
               :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
               :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
      IF (FID IS NOT NULL) THEN
        SUSPEND;
    END
  END
END^

EXECUTE BLOCK AS
  DECLARE S INTEGER; DECLARE T INTEGER; DECLARE M DATE; DECLARE ID INTEGER;
  DECLARE PS INTEGER; DECLARE PT INTEGER; DECLARE PM DATE; DECLARE RUNMAX INTEGER;
  DECLARE LM DATE; DECLARE X DATE; DECLARE Y INTEGER; DECLARE CY INTEGER; DECLARE MO INTEGER;
  DECLARE C1 INTEGER;
  DECLARE C2 INTEGER;
  DECLARE C3 INTEGER;
  DECLARE C4 INTEGER;
  DECLARE C5 INTEGER;
  DECLARE C6 INTEGER;
  DECLARE C7 INTEGER;
  DECLARE C8 INTEGER;
  DECLARE C9 INTEGER;
  DECLARE C10 INTEGER;
  DECLARE C11 INTEGER;
  DECLARE C12 INTEGER;
BEGIN
  -- Each pair's sparse closings in month order, and after the last one its
  -- latest month: the months from one closing up to the next one's eve (or
  -- the latest month's eve) close on the first one's row.
  FOR SELECT E.FSCLAD, E.FTOVAR, E.FMONTH, E.FID FROM TOSTATOK_MONTH E
       UNION ALL
      SELECT K.FSCLAD, K.FTOVAR, K.FMONTH, NULL FROM TOSTATOK_LAST K WHERE K.FMONTH IS NOT NULL
       ORDER BY 1, 2, 3
        INTO :S, :T, :M, :ID
  DO
  BEGIN
    IF (S IS DISTINCT FROM PS OR T IS DISTINCT FROM PT) THEN
    BEGIN
      IF (CY IS NOT NULL) THEN
        INSERT INTO TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12)
        VALUES (:PS, :CY, :PT, :C1, :C2, :C3, :C4, :C5, :C6, :C7, :C8, :C9, :C10, :C11, :C12);
      CY = NULL;
      PM = NULL;
    END
    IF (PM IS NOT NULL) THEN
    BEGIN
      X = PM;
      WHILE (X < M) DO
      BEGIN
        Y = EXTRACT(YEAR FROM X);
        IF (Y IS DISTINCT FROM CY) THEN
        BEGIN
          IF (CY IS NOT NULL) THEN
            INSERT INTO TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12)
            VALUES (:S, :CY, :T, :C1, :C2, :C3, :C4, :C5, :C6, :C7, :C8, :C9, :C10, :C11, :C12);
          CY = Y;
          C1 = NULL; C2 = NULL; C3 = NULL; C4 = NULL; C5 = NULL; C6 = NULL;
          C7 = NULL; C8 = NULL; C9 = NULL; C10 = NULL; C11 = NULL; C12 = NULL;
        END
        MO = EXTRACT(MONTH FROM X);
        IF (MO = 1) THEN C1 = RUNMAX;
        IF (MO = 2) THEN C2 = RUNMAX;
        IF (MO = 3) THEN C3 = RUNMAX;
        IF (MO = 4) THEN C4 = RUNMAX;
        IF (MO = 5) THEN C5 = RUNMAX;
        IF (MO = 6) THEN C6 = RUNMAX;
        IF (MO = 7) THEN C7 = RUNMAX;
        IF (MO = 8) THEN C8 = RUNMAX;
        IF (MO = 9) THEN C9 = RUNMAX;
        IF (MO = 10) THEN C10 = RUNMAX;
        IF (MO = 11) THEN C11 = RUNMAX;
        IF (MO = 12) THEN C12 = RUNMAX;
        X = DATEADD(1 MONTH TO X);
      END
    END
    PS = S; PT = T; PM = M; RUNMAX = ID;
  END
  IF (CY IS NOT NULL) THEN
    INSERT INTO TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12)
    VALUES (:PS, :CY, :PT, :C1, :C2, :C3, :C4, :C5, :C6, :C7, :C8, :C9, :C10, :C11, :C12);
END^

SET TERM ; ^
