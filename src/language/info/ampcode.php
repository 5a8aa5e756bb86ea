<?php
// Sends $inputText to the text-analysis service at $analysisUrl and prints
// its reply. The variables come from the PHP bridge.
$fields = http_build_query([
    'apiKey' => (string) $apiKey,
    'analysis' => 'all',
    'outputFormat' => 'xml',
    'inputText' => (string) $inputText,
]);
$context = stream_context_create(['http' => [
    'method' => 'POST',
    'header' => "Content-Type: application/x-www-form-urlencoded\r\n",
    'content' => $fields,
]]);
$reply = @file_get_contents(rtrim((string) $analysisUrl, '/') . '/AmplifyWeb_v20/AmplifyThis', false, $context);
if ($reply === false) {
    $status = isset($http_response_header[0]) ? $http_response_header[0] : 'no answer';
    fwrite(STDERR, "The text-analysis service answered: " . $status . "\n");
    exit(1);
}
echo $reply, "\n";
