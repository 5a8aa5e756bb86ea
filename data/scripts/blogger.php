<?php
// Posts the document to a Blogger blog as an Atom entry sent to the blog's
// post feed, signed in with the account's e-mail address and password.
// In: $feedin (the blog's post feed), $username, $password, $title, $body.
// The program puts the keywords in place of the bracketed line below, as
// calls of $gdClient->newCategory(term, scheme), or removes it.
// Prints "Posted.OK." and the new post's number when the blog took it.

final class MirevoAtomCategory
{
    public $term;
    public $scheme;

    public function __construct($term, $scheme)
    {
        $this->term = (string) $term;
        $this->scheme = (string) $scheme;
    }
}

final class MirevoAtomClient
{
    public function newCategory($term, $scheme)
    {
        return new MirevoAtomCategory($term, $scheme);
    }
}

final class MirevoAtomEntry
{
    public $categories = [];

    public function setCategory(array $categories)
    {
        $this->categories = $categories;
    }
}

$gdClient = new MirevoAtomClient();
$entry = new MirevoAtomEntry();
[category]

function mirevo_xml($text)
{
    $text = preg_replace('/[\x00-\x08\x0B\x0C\x0E-\x1F]/', '', (string) $text);
    return htmlspecialchars($text, ENT_XML1 | ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
}

$atom = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<entry xmlns=\"http://www.w3.org/2005/Atom\">"
    . '<title type="text">' . mirevo_xml($title) . '</title>'
    . '<content type="text">' . mirevo_xml($body) . '</content>';
foreach ($entry->categories as $c) {
    if ($c instanceof MirevoAtomCategory && trim($c->term) !== '') {
        $atom .= '<category scheme="' . mirevo_xml($c->scheme) . '" term="' . mirevo_xml(trim($c->term)) . '"/>';
    }
}
$atom .= "</entry>\n";

$context = stream_context_create([
    'http' => [
        'method' => 'POST',
        'header' => "Content-Type: application/atom+xml; charset=UTF-8\r\nUser-Agent: Mirevo\r\nConnection: close\r\n"
            . 'Authorization: Basic ' . base64_encode($username . ':' . $password) . "\r\n",
        'content' => $atom,
        'ignore_errors' => true,
        'follow_location' => 0,
    ],
    'ssl' => ['verify_peer' => true, 'verify_peer_name' => true],
]);
$answer = @file_get_contents((string) $feedin, false, $context);
if ($answer === false) {
    fwrite(STDERR, 'The blog could not be reached at ' . $feedin . "\n");
    exit(1);
}
$status = isset($http_response_header[0]) ? $http_response_header[0] : '';
if (!preg_match('#^HTTP/\S+\s+20[01]#', $status)) {
    fwrite(STDERR, 'The blog did not take the post: ' . trim($status) . "\n");
    exit(1);
}
// The new entry's id ends in ".post-" and its number.
if (preg_match('#<id>[^<]*\.post-(\d+)\s*</id>#', $answer, $m)) {
    echo 'Posted.OK.', $m[1];
} else {
    echo 'Posted, but the blog did not say the new post\'s number';
}
