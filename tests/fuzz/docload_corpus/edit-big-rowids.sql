EDIT
update resources set resid=9223372036854775807 where resid=2; update docstreams set rowid=-5 where rectype=20;