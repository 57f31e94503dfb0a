/*
 * Upgrade step 19: the table of the journals' day totals, made in a step of
 * its own so that step 20 can fill it (a table is there for rows once the
 * step that made it is committed).
 */

-- The purchase (side 1, TJPRICHOD) and sale (side 2, TJRASCHOD) journals'
-- rows summed per day, warehouse, state, kind and deleted mark, in each
-- writer's own rows (JDAY_STRIPE: the writing attachment, 0 for a rebuild)
-- so that desks posting at once never wait on one another's totals. A
-- report sums the stripes; a row may hold a negative part of a total.
-- The sums are in ten-thousandths, the journals' four places, kept exact.
CREATE TABLE TJOURNAL_DAYS (
  JDAY_SIDE    SMALLINT NOT NULL,
  JDAY_DATE    DATE,
  JDAY_SKLAD   INTEGER,
  JDAY_REG1    INTEGER,
  JDAY_REG2    INTEGER,
  JDAY_UD      INTEGER,
  JDAY_STRIPE  BIGINT NOT NULL,
  JDAY_COUNT   INTEGER NOT NULL,
  JDAY_SUMZ    BIGINT NOT NULL,
  JDAY_SUMR    BIGINT NOT NULL
);

CREATE INDEX IDX_TJOURNAL_DAYS_SKLAD ON TJOURNAL_DAYS (JDAY_SIDE, JDAY_SKLAD, JDAY_DATE);
CREATE INDEX IDX_TJOURNAL_DAYS_DATE ON TJOURNAL_DAYS (JDAY_SIDE, JDAY_DATE);
