<?php
require_once 'IXR_Library.php';
$comments = $allowcomments;
$pings = $allowtrackback;
// Posts the document to a WordPress blog through its XML-RPC interface.
// In: $rpcurl, $username, $password, $title, $body, $keywords (comma
// separated, blank when none), $category (comma separated), $postnow
// ("true": publish now, "false": keep as a draft). The program writes the
// comment and trackback choices into the two lines above as digits.

$categories = [];
foreach (explode(',', (string) $category) as $name) {
    $name = trim($name);
    if ($name !== '') {
        $categories[] = $name;
    }
}
$content = [
    'title' => (string) $title,
    'description' => (string) $body,
    'categories' => $categories,
    'mt_keywords' => trim((string) $keywords),
    'mt_allow_comments' => (int) $comments,
    'mt_allow_pings' => (int) $pings,
];
$publish = ((string) $postnow) === 'true';

$rpc = new MirevoXmlRpc($rpcurl);
if (!$rpc->call('metaWeblog.newPost', '1', (string) $username, (string) $password, $content, $publish)) {
    fwrite(STDERR, $rpc->error() . "\n");
    exit(1);
}
echo $publish ? 'Posted to WordPress' : 'Saved as a draft on WordPress', ', post ', (string) $rpc->result(), "\n";
