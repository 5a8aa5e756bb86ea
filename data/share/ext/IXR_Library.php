<?php
// The blog scripts' XML-RPC client: encodes a call, posts it over HTTP(S)
// with PHP's own streams and decodes the answer. It needs nothing beyond
// PHP's core, as the program runs the interpreter without any php.ini.
//
//   $rpc = new MirevoXmlRpc('https://blog.example/xmlrpc.php');
//   if ($rpc->call('wp.getCategories', 1, $user, $password)) print_r($rpc->result());
//   else echo $rpc->error();

final class MirevoXmlRpcBase64
{
    public $bytes;

    public function __construct($bytes)
    {
        $this->bytes = $bytes;
    }
}

final class MirevoXmlRpc
{
    private $url;
    private $result = null;
    private $error = '';
    private $faultCode = 0;

    public function __construct($url)
    {
        $this->url = (string) $url;
    }

    public function result()
    {
        return $this->result;
    }

    public function error()
    {
        return $this->error;
    }

    public function faultCode()
    {
        return $this->faultCode;
    }

    // Calls the method with the parameters; false with error() set when the
    // server could not be reached, answered with an HTTP error or a fault.
    public function call($method, ...$params)
    {
        $this->result = null;
        $this->error = '';
        $this->faultCode = 0;
        if (!preg_match('#^https?://#i', $this->url)) {
            $this->error = 'Not a web address: ' . $this->url;
            return false;
        }
        $body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<methodCall><methodName>"
            . self::escape($method) . '</methodName><params>';
        foreach ($params as $p) {
            $body .= '<param>' . self::encode($p) . '</param>';
        }
        $body .= "</params></methodCall>\n";

        $context = stream_context_create([
            'http' => [
                'method' => 'POST',
                'header' => "Content-Type: text/xml; charset=UTF-8\r\nUser-Agent: Mirevo\r\nConnection: close\r\n",
                'content' => $body,
                'ignore_errors' => true,
                // A redirected POST would arrive as a GET without the call.
                'follow_location' => 0,
            ],
            'ssl' => ['verify_peer' => true, 'verify_peer_name' => true],
        ]);
        $answer = @file_get_contents($this->url, false, $context);
        if ($answer === false) {
            $this->error = 'The blog could not be reached at ' . $this->url;
            return false;
        }
        $status = isset($http_response_header[0]) ? $http_response_header[0] : '';
        if (!preg_match('#^HTTP/\S+\s+(\d{3})#', $status, $m)) {
            $this->error = 'The blog gave no answer at ' . $this->url;
            return false;
        }
        if ($m[1] !== '200') {
            $this->error = 'The blog answered "' . trim(substr($status, strlen($m[0]) - 3)) . '" at ' . $this->url;
            return false;
        }
        return $this->decodeResponse($answer);
    }

    private function decodeResponse($xml)
    {
        $tokens = self::tokens($xml);
        $i = 0;
        $n = count($tokens);
        while ($i < $n && !in_array(self::tagName($tokens[$i]), ['params', 'fault'], true)) {
            $i++;
        }
        if ($i >= $n) {
            $this->error = 'The blog did not answer as an XML-RPC server';
            return false;
        }
        $fault = self::tagName($tokens[$i]) === 'fault';
        while ($i < $n && self::tagName($tokens[$i]) !== 'value') {
            $i++;
        }
        if ($i >= $n) {
            if ($fault) {
                $this->error = 'The blog reported an error';
                return false;
            }
            $this->result = null;
            return true;
        }
        $value = self::value($tokens, $i);
        if ($fault) {
            $this->faultCode = is_array($value) && isset($value['faultCode']) ? (int) $value['faultCode'] : 0;
            $text = is_array($value) && isset($value['faultString']) ? (string) $value['faultString'] : '';
            $this->error = $text !== '' ? $text : 'The blog reported an error';
            return false;
        }
        $this->result = $value;
        return true;
    }

    // ---- encoding ----

    public static function escape($text)
    {
        // Characters XML can't hold are dropped.
        $text = preg_replace('/[\x00-\x08\x0B\x0C\x0E-\x1F]/', '', (string) $text);
        return htmlspecialchars($text, ENT_XML1 | ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
    }

    public static function encode($v)
    {
        if ($v instanceof MirevoXmlRpcBase64) {
            return '<value><base64>' . base64_encode($v->bytes) . '</base64></value>';
        }
        if (is_bool($v)) {
            return '<value><boolean>' . ($v ? '1' : '0') . '</boolean></value>';
        }
        if (is_int($v)) {
            return '<value><int>' . $v . '</int></value>';
        }
        if (is_float($v)) {
            return '<value><double>' . $v . '</double></value>';
        }
        if (is_array($v)) {
            if ($v === [] || array_keys($v) === range(0, count($v) - 1)) {
                $out = '<value><array><data>';
                foreach ($v as $item) {
                    $out .= self::encode($item);
                }
                return $out . '</data></array></value>';
            }
            $out = '<value><struct>';
            foreach ($v as $name => $item) {
                $out .= '<member><name>' . self::escape($name) . '</name>' . self::encode($item) . '</member>';
            }
            return $out . '</struct></value>';
        }
        return '<value><string>' . self::escape($v) . '</string></value>';
    }

    // ---- decoding ----

    private static function tokens($xml)
    {
        $xml = preg_replace('/<\?.*?\?>|<!--.*?-->/s', '', $xml);
        $parts = preg_split('/(<[^>]*>)/', $xml, -1, PREG_SPLIT_DELIM_CAPTURE | PREG_SPLIT_NO_EMPTY);
        return $parts === false ? [] : $parts;
    }

    // "value" for "<value>", "/value" for "</value>", "value/" for "<value/>",
    // '' for text.
    private static function tagName($token)
    {
        if ($token === '' || $token[0] !== '<') {
            return '';
        }
        if (!preg_match('#^<\s*(/?)\s*([A-Za-z0-9_.:-]+)[^>]*?(/?)\s*>$#', $token, $m)) {
            return '';
        }
        $name = strtolower($m[2]);
        return $m[1] . $name . $m[3];
    }

    private static function text($raw)
    {
        return html_entity_decode($raw, ENT_QUOTES | ENT_XML1, 'UTF-8');
    }

    // Reads the element starting at $i (an opening tag) as its text, up to
    // its closing tag; $i ends after it.
    private static function textOf(array $t, &$i, $name)
    {
        if (self::tagName($t[$i]) === $name . '/') {
            $i++;
            return '';
        }
        $i++;
        $out = '';
        while ($i < count($t) && self::tagName($t[$i]) !== '/' . $name) {
            if (self::tagName($t[$i]) === '') {
                $out .= $t[$i];
            }
            $i++;
        }
        $i++;
        return self::text($out);
    }

    private static function skipBlank(array $t, &$i)
    {
        while ($i < count($t) && self::tagName($t[$i]) === '' && trim($t[$i]) === '') {
            $i++;
        }
    }

    // $t[$i] is "<value>"; $i ends after "</value>".
    private static function value(array $t, &$i)
    {
        if (self::tagName($t[$i]) === 'value/') {
            $i++;
            return '';
        }
        $i++;
        $n = count($t);
        $raw = '';
        while ($i < $n && self::tagName($t[$i]) === '') {
            $raw .= $t[$i];
            $i++;
        }
        if ($i >= $n) {
            return self::text($raw);
        }
        $tag = self::tagName($t[$i]);
        if ($tag === '/value') {
            $i++;
            return self::text($raw);
        }
        $type = rtrim($tag, '/');
        switch ($type) {
            case 'string':
                $v = self::textOf($t, $i, 'string');
                break;
            case 'int':
            case 'i4':
            case 'i8':
                $v = (int) trim(self::textOf($t, $i, $type));
                break;
            case 'boolean':
                $v = trim(self::textOf($t, $i, 'boolean')) === '1';
                break;
            case 'double':
                $v = (float) trim(self::textOf($t, $i, 'double'));
                break;
            case 'datetime.iso8601':
                $v = trim(self::textOf($t, $i, $type));
                break;
            case 'base64':
                $v = (string) base64_decode(trim(self::textOf($t, $i, 'base64')));
                break;
            case 'nil':
                $v = null;
                self::textOf($t, $i, 'nil');
                break;
            case 'array':
                $v = [];
                $i++;
                while ($i < $n && self::tagName($t[$i]) !== '/array') {
                    if (self::tagName($t[$i]) === 'value' || self::tagName($t[$i]) === 'value/') {
                        $v[] = self::value($t, $i);
                    } else {
                        $i++;
                    }
                }
                $i++;
                break;
            case 'struct':
                $v = [];
                $i++;
                $name = '';
                while ($i < $n && self::tagName($t[$i]) !== '/struct') {
                    $tag = self::tagName($t[$i]);
                    if ($tag === 'name' || $tag === 'name/') {
                        $name = self::textOf($t, $i, 'name');
                    } elseif ($tag === 'value' || $tag === 'value/') {
                        $v[$name] = self::value($t, $i);
                    } else {
                        $i++;
                    }
                }
                $i++;
                break;
            default:
                $v = self::textOf($t, $i, $type);
        }
        self::skipBlank($t, $i);
        if ($i < $n && self::tagName($t[$i]) === '/value') {
            $i++;
        }
        return $v;
    }
}
