EDIT
drop table resources; create view resources as with recursive c(x) as (select 1 union all select x+1 from c) select x as resid, 1 as rectype, '' as sdate, x'00' as data from c;