EDIT
pragma journal_mode=wal; update properties set author='wal';