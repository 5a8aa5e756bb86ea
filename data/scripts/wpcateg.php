<?php
require_once 'IXR_Library.php';
// The categories of a WordPress blog, one a line.
// In: $rpcurl (the blog's xmlrpc.php), $username, $password.

$rpc = new MirevoXmlRpc($rpcurl);
if (!$rpc->call('wp.getCategories', 1, (string) $username, (string) $password)) {
    fwrite(STDERR, $rpc->error() . "\n");
    exit(1);
}
$categories = $rpc->result();
if (!is_array($categories)) {
    exit(0);
}
foreach ($categories as $category) {
    if (is_array($category) && isset($category['categoryName'])) {
        // One a line: a line break inside a name would make two.
        echo str_replace(["\r", "\n"], ' ', (string) $category['categoryName']), "\n";
    }
}
