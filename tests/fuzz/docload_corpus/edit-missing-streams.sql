EDIT
delete from docstreams where rectype in (1,11,16);