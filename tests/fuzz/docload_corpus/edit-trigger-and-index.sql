EDIT
create index i on docstreams(length(content)); create trigger t after update on docstreams begin delete from resources; end; update docstreams set sdate='x';