/*
 * Upgrade step 16: the kept rows of a warehouse by name and by month.
 * A warehouse's kept rows walked in name order: the list's first page reads
 * the first rows of this index, not a sort of the warehouse's every row.
 * The key: the warehouse, the name without the blanks around it (its first
 * 400 characters), the goods key; it tells every row apart.
 * And a warehouse's kept rows by their latest month: stock on an earlier date
 * takes the kept rows of the pairs that have not moved since, a few.
 */

CREATE INDEX IDX_TOSTATOK_LAST_NAME ON TOSTATOK_LAST COMPUTED BY
  (lpad(FSCLAD, 10, '0') || cast(substring(trim(coalesce(FDESCR, '')) from 1 for 400) as char(400)) || lpad(FTOVAR, 10, '0'));
CREATE INDEX IDX_TOSTATOK_LAST_SKLAD_MONTH ON TOSTATOK_LAST (FSCLAD, FMONTH);
