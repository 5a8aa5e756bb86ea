<?php
// Posts the document to Tumblr through its write interface, which signs in
// with the account's e-mail address and password.
// In: $useremail, $password, $title, $body, $keywords (comma separated,
// blank when none). MIREVO_TUMBLR_ADDRESS names another write address.

$address = getenv('MIREVO_TUMBLR_ADDRESS');
if ($address === false || $address === '') {
    $address = 'https://www.tumblr.com/api/write';
}
$form = http_build_query([
    'email' => (string) $useremail,
    'password' => (string) $password,
    'type' => 'regular',
    'title' => (string) $title,
    'body' => (string) $body,
    'tags' => trim((string) $keywords),
    'generator' => 'Mirevo',
], '', '&', PHP_QUERY_RFC1738);
$context = stream_context_create([
    'http' => [
        'method' => 'POST',
        'header' => "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: Mirevo\r\nConnection: close\r\n",
        'content' => $form,
        'ignore_errors' => true,
        'follow_location' => 0,
    ],
    'ssl' => ['verify_peer' => true, 'verify_peer_name' => true],
]);
$answer = @file_get_contents($address, false, $context);
if ($answer === false) {
    fwrite(STDERR, "Tumblr could not be reached\n");
    exit(1);
}
$status = isset($http_response_header[0]) ? $http_response_header[0] : '';
if (preg_match('#^HTTP/\S+\s+201#', $status)) {
    echo 'Posted to Tumblr, post ', trim($answer), "\n";
} else {
    fwrite(STDERR, 'Tumblr did not take the post: ' . trim($status) . ' ' . trim(strip_tags($answer)) . "\n");
    exit(1);
}
