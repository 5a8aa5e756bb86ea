EDIT
drop table resources; create virtual table resources using fts5(resid, rectype, sdate, data);