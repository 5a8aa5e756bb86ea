EDIT
drop table docstreams; create table docstreams (rectype integer, content as (zeroblob(100000)), sdate text);