/*
 * Upgrade step 22: each goods item's receipts and sales per year kept beside
 * its ledger rows, so that a report over whole months reads one row per
 * goods item and year instead of every ledger row of the months. The
 * ledger's trigger keeps them from here; the step fills them from the rows.
 */

SET TERM ^ ;

/*
 * Year totals: a ledger row of goods TOVAR dated DT counted in (N 1) or
 * taken out (N -1) of its year's row, its values signed alike; a month's
 * columns hold the year's sums from January up to it, so the row's months
 * from the row's own on take them. A year's row comes with its first
 * counted row and goes with its last one, as a rebuild writes them.
 */
CREATE PROCEDURE SP_YEAR_ADD (
  TOVAR  INTEGER,
  DT     DATE,
  N      INTEGER,
  QI     BIGINT,
  CI     INTEGER,
  QO     BIGINT,
  CO     INTEGER,
  SO     BIGINT
)
AS
  DECLARE VARIABLE Y SMALLINT;
  DECLARE VARIABLE M SMALLINT;
  DECLARE VARIABLE LEFTROWS INTEGER;
BEGIN
  IF (TOVAR IS NULL OR DT IS NULL) THEN
    EXIT;
  Y = EXTRACT(YEAR FROM DT);
  M = EXTRACT(MONTH FROM DT);
  UPDATE TOSTATOK_YEAR
     SET FROWS = FROWS + :N,
         QIN1 = QIN1 + IIF(:M <= 1, :QI, 0), QIN2 = QIN2 + IIF(:M <= 2, :QI, 0),
         QIN3 = QIN3 + IIF(:M <= 3, :QI, 0), QIN4 = QIN4 + IIF(:M <= 4, :QI, 0),
         QIN5 = QIN5 + IIF(:M <= 5, :QI, 0), QIN6 = QIN6 + IIF(:M <= 6, :QI, 0),
         QIN7 = QIN7 + IIF(:M <= 7, :QI, 0), QIN8 = QIN8 + IIF(:M <= 8, :QI, 0),
         QIN9 = QIN9 + IIF(:M <= 9, :QI, 0), QIN10 = QIN10 + IIF(:M <= 10, :QI, 0),
         QIN11 = QIN11 + IIF(:M <= 11, :QI, 0), QIN12 = QIN12 + IIF(:M <= 12, :QI, 0),
         CIN1 = CIN1 + IIF(:M <= 1, :CI, 0), CIN2 = CIN2 + IIF(:M <= 2, :CI, 0),
         CIN3 = CIN3 + IIF(:M <= 3, :CI, 0), CIN4 = CIN4 + IIF(:M <= 4, :CI, 0),
         CIN5 = CIN5 + IIF(:M <= 5, :CI, 0), CIN6 = CIN6 + IIF(:M <= 6, :CI, 0),
         CIN7 = CIN7 + IIF(:M <= 7, :CI, 0), CIN8 = CIN8 + IIF(:M <= 8, :CI, 0),
         CIN9 = CIN9 + IIF(:M <= 9, :CI, 0), CIN10 = CIN10 + IIF(:M <= 10, :CI, 0),
         CIN11 = CIN11 + IIF(:M <= 11, :CI, 0), CIN12 = CIN12 + IIF(:M <= 12, :CI, 0),
         QOUT1 = QOUT1 + IIF(:M <= 1, :QO, 0), QOUT2 = QOUT2 + IIF(:M <= 2, :QO, 0),
         QOUT3 = QOUT3 + IIF(:M <= 3, :QO, 0), QOUT4 = QOUT4 + IIF(:M <= 4, :QO, 0),
         QOUT5 = QOUT5 + IIF(:M <= 5, :QO, 0), QOUT6 = QOUT6 + IIF(:M <= 6, :QO, 0),
         QOUT7 = QOUT7 + IIF(:M <= 7, :QO, 0), QOUT8 = QOUT8 + IIF(:M <= 8, :QO, 0),
         QOUT9 = QOUT9 + IIF(:M <= 9, :QO, 0), QOUT10 = QOUT10 + IIF(:M <= 10, :QO, 0),
         QOUT11 = QOUT11 + IIF(:M <= 11, :QO, 0), QOUT12 = QOUT12 + IIF(:M <= 12, :QO, 0),
         COUT1 = COUT1 + IIF(:M <= 1, :CO, 0), COUT2 = COUT2 + IIF(:M <= 2, :CO, 0),
         COUT3 = COUT3 + IIF(:M <= 3, :CO, 0), COUT4 = COUT4 + IIF(:M <= 4, :CO, 0),
         COUT5 = COUT5 + IIF(:M <= 5, :CO, 0), COUT6 = COUT6 + IIF(:M <= 6, :CO, 0),
         COUT7 = COUT7 + IIF(:M <= 7, :CO, 0), COUT8 = COUT8 + IIF(:M <= 8, :CO, 0),
         COUT9 = COUT9 + IIF(:M <= 9, :CO, 0), COUT10 = COUT10 + IIF(:M <= 10, :CO, 0),
         COUT11 = COUT11 + IIF(:M <= 11, :CO, 0), COUT12 = COUT12 + IIF(:M <= 12, :CO, 0),
         SOUT1 = SOUT1 + IIF(:M <= 1, :SO, 0), SOUT2 = SOUT2 + IIF(:M <= 2, :SO, 0),
         SOUT3 = SOUT3 + IIF(:M <= 3, :SO, 0), SOUT4 = SOUT4 + IIF(:M <= 4, :SO, 0),
         SOUT5 = SOUT5 + IIF(:M <= 5, :SO, 0), SOUT6 = SOUT6 + IIF(:M <= 6, :SO, 0),
         SOUT7 = SOUT7 + IIF(:M <= 7, :SO, 0), SOUT8 = SOUT8 + IIF(:M <= 8, :SO, 0),
         SOUT9 = SOUT9 + IIF(:M <= 9, :SO, 0), SOUT10 = SOUT10 + IIF(:M <= 10, :SO, 0),
         SOUT11 = SOUT11 + IIF(:M <= 11, :SO, 0), SOUT12 = SOUT12 + IIF(:M <= 12, :SO, 0)
   WHERE FYEAR = :Y AND FTOVAR = :TOVAR
  RETURNING FROWS INTO :LEFTROWS;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    -- Taken away from a year without its row: the totals are being built
    -- again (see SP_YEAR_REBUILD), nothing to take from.
    IF (N > 0) THEN
      INSERT INTO TOSTATOK_YEAR (FYEAR, FTOVAR, FROWS,
             QIN1, QIN2, QIN3, QIN4, QIN5, QIN6, QIN7, QIN8, QIN9, QIN10, QIN11, QIN12, CIN1, CIN2, CIN3,
             CIN4, CIN5, CIN6, CIN7, CIN8, CIN9, CIN10, CIN11, CIN12, QOUT1, QOUT2, QOUT3, QOUT4, QOUT5,
             QOUT6, QOUT7, QOUT8, QOUT9, QOUT10, QOUT11, QOUT12, COUT1, COUT2, COUT3, COUT4, COUT5, COUT6,
             COUT7, COUT8, COUT9, COUT10, COUT11, COUT12, SOUT1, SOUT2, SOUT3, SOUT4, SOUT5, SOUT6, SOUT7,
             SOUT8, SOUT9, SOUT10, SOUT11, SOUT12)
      VALUES (:Y, :TOVAR, :N,
             IIF(:M <= 1, :QI, 0), IIF(:M <= 2, :QI, 0), IIF(:M <= 3, :QI, 0), IIF(:M <= 4, :QI, 0),
             IIF(:M <= 5, :QI, 0), IIF(:M <= 6, :QI, 0), IIF(:M <= 7, :QI, 0), IIF(:M <= 8, :QI, 0),
             IIF(:M <= 9, :QI, 0), IIF(:M <= 10, :QI, 0), IIF(:M <= 11, :QI, 0), IIF(:M <= 12, :QI, 0),
             IIF(:M <= 1, :CI, 0), IIF(:M <= 2, :CI, 0), IIF(:M <= 3, :CI, 0), IIF(:M <= 4, :CI, 0),
             IIF(:M <= 5, :CI, 0), IIF(:M <= 6, :CI, 0), IIF(:M <= 7, :CI, 0), IIF(:M <= 8, :CI, 0),
             IIF(:M <= 9, :CI, 0), IIF(:M <= 10, :CI, 0), IIF(:M <= 11, :CI, 0), IIF(:M <= 12, :CI, 0),
             IIF(:M <= 1, :QO, 0), IIF(:M <= 2, :QO, 0), IIF(:M <= 3, :QO, 0), IIF(:M <= 4, :QO, 0),
             IIF(:M <= 5, :QO, 0), IIF(:M <= 6, :QO, 0), IIF(:M <= 7, :QO, 0), IIF(:M <= 8, :QO, 0),
             IIF(:M <= 9, :QO, 0), IIF(:M <= 10, :QO, 0), IIF(:M <= 11, :QO, 0), IIF(:M <= 12, :QO, 0),
             IIF(:M <= 1, :CO, 0), IIF(:M <= 2, :CO, 0), IIF(:M <= 3, :CO, 0), IIF(:M <= 4, :CO, 0),
             IIF(:M <= 5, :CO, 0), IIF(:M <= 6, :CO, 0), IIF(:M <= 7, :CO, 0), IIF(:M <= 8, :CO, 0),
             IIF(:M <= 9, :CO, 0), IIF(:M <= 10, :CO, 0), IIF(:M <= 11, :CO, 0), IIF(:M <= 12, :CO, 0),
             IIF(:M <= 1, :SO, 0), IIF(:M <= 2, :SO, 0), IIF(:M <= 3, :SO, 0), IIF(:M <= 4, :SO, 0),
             IIF(:M <= 5, :SO, 0), IIF(:M <= 6, :SO, 0), IIF(:M <= 7, :SO, 0), IIF(:M <= 8, :SO, 0),
             IIF(:M <= 9, :SO, 0), IIF(:M <= 10, :SO, 0), IIF(:M <= 11, :SO, 0), IIF(:M <= 12, :SO, 0));
  END
  ELSE IF (LEFTROWS <= 0) THEN
    DELETE FROM TOSTATOK_YEAR WHERE FYEAR = :Y AND FTOVAR = :TOVAR;
END^

/*
 * Year totals built whole from the ledger's rows (the upgrade's filling, the
 * trimming and the maintenance that bypasses the triggers): the rows are
 * summed per goods item, year and month first, then each month's columns
 * take the months up to it.
 */
CREATE PROCEDURE SP_YEAR_REBUILD
AS
BEGIN
  DELETE FROM TOSTATOK_YEAR;
  INSERT INTO TOSTATOK_YEAR (FYEAR, FTOVAR, FROWS,
         QIN1, QIN2, QIN3, QIN4, QIN5, QIN6, QIN7, QIN8, QIN9, QIN10, QIN11, QIN12, CIN1, CIN2, CIN3, CIN4,
         CIN5, CIN6, CIN7, CIN8, CIN9, CIN10, CIN11, CIN12, QOUT1, QOUT2, QOUT3, QOUT4, QOUT5, QOUT6, QOUT7,
         QOUT8, QOUT9, QOUT10, QOUT11, QOUT12, COUT1, COUT2, COUT3, COUT4, COUT5, COUT6, COUT7, COUT8, COUT9,
         COUT10, COUT11, COUT12, SOUT1, SOUT2, SOUT3, SOUT4, SOUT5, SOUT6, SOUT7, SOUT8, SOUT9, SOUT10,
         SOUT11, SOUT12)
  SELECT R.Y, R.FTOVAR, SUM(R.N),
         SUM(IIF(R.M <= 1, R.QIN, 0)), SUM(IIF(R.M <= 2, R.QIN, 0)), SUM(IIF(R.M <= 3, R.QIN, 0)),
         SUM(IIF(R.M <= 4, R.QIN, 0)), SUM(IIF(R.M <= 5, R.QIN, 0)), SUM(IIF(R.M <= 6, R.QIN, 0)),
         SUM(IIF(R.M <= 7, R.QIN, 0)), SUM(IIF(R.M <= 8, R.QIN, 0)), SUM(IIF(R.M <= 9, R.QIN, 0)),
         SUM(IIF(R.M <= 10, R.QIN, 0)), SUM(IIF(R.M <= 11, R.QIN, 0)), SUM(IIF(R.M <= 12, R.QIN, 0)),
         SUM(IIF(R.M <= 1, R.CIN, 0)), SUM(IIF(R.M <= 2, R.CIN, 0)), SUM(IIF(R.M <= 3, R.CIN, 0)),
         SUM(IIF(R.M <= 4, R.CIN, 0)), SUM(IIF(R.M <= 5, R.CIN, 0)), SUM(IIF(R.M <= 6, R.CIN, 0)),
         SUM(IIF(R.M <= 7, R.CIN, 0)), SUM(IIF(R.M <= 8, R.CIN, 0)), SUM(IIF(R.M <= 9, R.CIN, 0)),
         SUM(IIF(R.M <= 10, R.CIN, 0)), SUM(IIF(R.M <= 11, R.CIN, 0)), SUM(IIF(R.M <= 12, R.CIN, 0)),
         SUM(IIF(R.M <= 1, R.QOUT, 0)), SUM(IIF(R.M <= 2, R.QOUT, 0)), SUM(IIF(R.M <= 3, R.QOUT, 0)),
         SUM(IIF(R.M <= 4, R.QOUT, 0)), SUM(IIF(R.M <= 5, R.QOUT, 0)), SUM(IIF(R.M <= 6, R.QOUT, 0)),
         SUM(IIF(R.M <= 7, R.QOUT, 0)), SUM(IIF(R.M <= 8, R.QOUT, 0)), SUM(IIF(R.M <= 9, R.QOUT, 0)),
         SUM(IIF(R.M <= 10, R.QOUT, 0)), SUM(IIF(R.M <= 11, R.QOUT, 0)), SUM(IIF(R.M <= 12, R.QOUT, 0)),
         SUM(IIF(R.M <= 1, R.COUT, 0)), SUM(IIF(R.M <= 2, R.COUT, 0)), SUM(IIF(R.M <= 3, R.COUT, 0)),
         SUM(IIF(R.M <= 4, R.COUT, 0)), SUM(IIF(R.M <= 5, R.COUT, 0)), SUM(IIF(R.M <= 6, R.COUT, 0)),
         SUM(IIF(R.M <= 7, R.COUT, 0)), SUM(IIF(R.M <= 8, R.COUT, 0)), SUM(IIF(R.M <= 9, R.COUT, 0)),
         SUM(IIF(R.M <= 10, R.COUT, 0)), SUM(IIF(R.M <= 11, R.COUT, 0)), SUM(IIF(R.M <= 12, R.COUT, 0)),
         SUM(IIF(R.M <= 1, R.SOUT, 0)), SUM(IIF(R.M <= 2, R.SOUT, 0)), SUM(IIF(R.M <= 3, R.SOUT, 0)),
         SUM(IIF(R.M <= 4, R.SOUT, 0)), SUM(IIF(R.M <= 5, R.SOUT, 0)), SUM(IIF(R.M <= 6, R.SOUT, 0)),
         SUM(IIF(R.M <= 7, R.SOUT, 0)), SUM(IIF(R.M <= 8, R.SOUT, 0)), SUM(IIF(R.M <= 9, R.SOUT, 0)),
         SUM(IIF(R.M <= 10, R.SOUT, 0)), SUM(IIF(R.M <= 11, R.SOUT, 0)), SUM(IIF(R.M <= 12, R.SOUT, 0))
    FROM (SELECT O.FTOVAR, EXTRACT(YEAR FROM O.FDATE) AS Y, EXTRACT(MONTH FROM O.FDATE) AS M, COUNT(*) AS N,
                 SUM(IIF(O.FKODOB = 1 AND O.FCODEDOC = 1, COALESCE(CAST(ROUND(O.FKOL * 10000, 0) AS BIGINT), 0), 0)) AS QIN,
                 SUM(IIF(O.FKODOB = 1 AND O.FCODEDOC = 1 AND O.FKOL IS NOT NULL, 1, 0)) AS CIN,
                 SUM(IIF(O.FKODOB = 2 AND O.FCODEDOC = 2, COALESCE(CAST(ROUND(O.FKOL * 10000, 0) AS BIGINT), 0), 0)) AS QOUT,
                 SUM(IIF(O.FKODOB = 2 AND O.FCODEDOC = 2 AND O.FKOL IS NOT NULL, 1, 0)) AS COUT,
                 SUM(IIF(O.FKODOB = 2, COALESCE(CAST(ROUND(O.FSUMRS * 10000, 0) AS BIGINT), 0), 0)) AS SOUT
            FROM TOSTATOK O
           WHERE O.FTOVAR IS NOT NULL AND O.FDATE IS NOT NULL
             AND ((O.FKODOB = 1 AND O.FCODEDOC = 1) OR O.FKODOB = 2)
           GROUP BY 1, 2, 3) R
   GROUP BY R.Y, R.FTOVAR;
END^

/*
 * The year totals follow every ledger row written, moved or removed, in the
 * same transaction: after the kept balances' triggers, so that a posting
 * takes the totals' locks in the order it takes the pairs'. A rewrite of
 * other columns (FITOGO by the balance repair, prices) leaves them.
 */
CREATE TRIGGER TOSTATOK_YEAR_KEEP FOR TOSTATOK
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 1
AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.FTOVAR IS NOT DISTINCT FROM OLD.FTOVAR AND NEW.FDATE IS NOT DISTINCT FROM OLD.FDATE
        AND NEW.FKODOB IS NOT DISTINCT FROM OLD.FKODOB AND NEW.FCODEDOC IS NOT DISTINCT FROM OLD.FCODEDOC
        AND NEW.FKOL IS NOT DISTINCT FROM OLD.FKOL AND NEW.FSUMRS IS NOT DISTINCT FROM OLD.FSUMRS) THEN
      EXIT;
  END
  IF (NOT INSERTING AND ((OLD.FKODOB = 1 AND OLD.FCODEDOC = 1) OR OLD.FKODOB = 2)) THEN
    EXECUTE PROCEDURE SP_YEAR_ADD(OLD.FTOVAR, OLD.FDATE, -1,
        IIF(OLD.FKODOB = 1, -COALESCE(CAST(ROUND(OLD.FKOL * 10000, 0) AS BIGINT), 0), 0),
        IIF(OLD.FKODOB = 1 AND OLD.FKOL IS NOT NULL, -1, 0),
        IIF(OLD.FKODOB = 2 AND OLD.FCODEDOC = 2, -COALESCE(CAST(ROUND(OLD.FKOL * 10000, 0) AS BIGINT), 0), 0),
        IIF(OLD.FKODOB = 2 AND OLD.FCODEDOC = 2 AND OLD.FKOL IS NOT NULL, -1, 0),
        IIF(OLD.FKODOB = 2, -COALESCE(CAST(ROUND(OLD.FSUMRS * 10000, 0) AS BIGINT), 0), 0));
  IF (NOT DELETING AND ((NEW.FKODOB = 1 AND NEW.FCODEDOC = 1) OR NEW.FKODOB = 2)) THEN
    EXECUTE PROCEDURE SP_YEAR_ADD(NEW.FTOVAR, NEW.FDATE, 1,
        IIF(NEW.FKODOB = 1, COALESCE(CAST(ROUND(NEW.FKOL * 10000, 0) AS BIGINT), 0), 0),
        IIF(NEW.FKODOB = 1 AND NEW.FKOL IS NOT NULL, 1, 0),
        IIF(NEW.FKODOB = 2 AND NEW.FCODEDOC = 2, COALESCE(CAST(ROUND(NEW.FKOL * 10000, 0) AS BIGINT), 0), 0),
        IIF(NEW.FKODOB = 2 AND NEW.FCODEDOC = 2 AND NEW.FKOL IS NOT NULL, 1, 0),
        IIF(NEW.FKODOB = 2, COALESCE(CAST(ROUND(NEW.FSUMRS * 10000, 0) AS BIGINT), 0), 0));
END^

SET TERM ; ^

EXECUTE PROCEDURE SP_YEAR_REBUILD;

SET STATISTICS INDEX PK_TOSTATOK_YEAR;
