<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CPlayerApp</name>
    <message>
        <source>DLLの読み込みに失敗しました。
再生方法を変更しますか？

(設定終了後、ソフトを終了しますので再度起動してください)</source>
        <translation>The playback engine could not be loaded.
Change the playback method?

(The program ends after the settings; please start it again.)</translation>
    </message>
    <message>
        <source>リストの作成に失敗しました</source>
        <translation>The playlist could not be written</translation>
    </message>
    <message>
        <source>ウインドウが見つかりませんでした</source>
        <translation>The running player&apos;s window was not found</translation>
    </message>
    <message>
        <source>データフォルダを作成できませんでした</source>
        <translation>The data folder could not be created</translation>
    </message>
    <message>
        <source>m3uファイル(*.m3u)</source>
        <translation>M3U playlists (*.m3u)</translation>
    </message>
</context>
<context>
    <name>CPlayerView</name>
    <message>
        <source>MP3ファイル(*.mp3),M3Uファイル(*.m3u) (*.mp3 *.m3u *.m3u8)</source>
        <translation>MP3 files and M3U playlists (*.mp3 *.m3u *.m3u8)</translation>
    </message>
    <message>
        <source>メインメニュー</source>
        <translation>Main menu</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>お気に入り</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>リピート</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>リストメニュー</source>
        <translation>List menu</translation>
    </message>
    <message>
        <source>ソート/並び替え</source>
        <translation>Sort/Reorder</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>ファイル</source>
        <translation>File...</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder...</translation>
    </message>
    <message>
        <source>編集</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>前の曲へ</source>
        <translation>Previous song</translation>
    </message>
    <message>
        <source>次の曲へ</source>
        <translation>Next song</translation>
    </message>
    <message>
        <source>シーク</source>
        <translation>Seek...</translation>
    </message>
    <message>
        <source>一曲</source>
        <translation>One song</translation>
    </message>
    <message>
        <source>全曲</source>
        <translation>All songs</translation>
    </message>
    <message>
        <source>シャッフル</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>メインウインドウ</source>
        <translation>Main window</translation>
    </message>
    <message>
        <source>リストウインドウ</source>
        <translation>List window</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings...</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>ファイルを追加</source>
        <translation>Add files...</translation>
    </message>
    <message>
        <source>フォルダから追加</source>
        <translation>Add from folder...</translation>
    </message>
    <message>
        <source>リストから削除</source>
        <translation>Remove from list</translation>
    </message>
    <message>
        <source>リストからすべて削除</source>
        <translation>Remove all from list</translation>
    </message>
    <message>
        <source>リストの更新</source>
        <translation>Refresh list</translation>
    </message>
    <message>
        <source>ファイル情報</source>
        <translation>File information...</translation>
    </message>
    <message>
        <source>再生ファイル情報</source>
        <translation>Playing file information...</translation>
    </message>
    <message>
        <source>リスト情報</source>
        <translation>List information...</translation>
    </message>
    <message>
        <source>リスト内連続タグ編集</source>
        <translation>Edit tags through the list...</translation>
    </message>
    <message>
        <source>プレイリスト保存</source>
        <translation>Save playlist...</translation>
    </message>
    <message>
        <source>ファイルパスでソート</source>
        <translation>Sort by file path</translation>
    </message>
    <message>
        <source>ファイル名でソート</source>
        <translation>Sort by file name</translation>
    </message>
    <message>
        <source>曲情報でソート</source>
        <translation>Sort by song text</translation>
    </message>
    <message>
        <source>逆順に並び替え</source>
        <translation>Reverse order</translation>
    </message>
    <message>
        <source>ランダムに並び替え</source>
        <translation>Random order</translation>
    </message>
    <message>
        <source>リピート</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open folder</translation>
    </message>
</context>
<context>
    <name>Cset1Dlg</name>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>言語の変更は次回の起動から有効になります。</source>
        <translation>A change of language applies at the next start.</translation>
    </message>
</context>
<context>
    <name>MessageSink</name>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>完了</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SkinLayout</name>
    <message>
        <source>ウインドウのサイズ設定が小さすぎます</source>
        <translation>The skin&apos;s window sizes are too small</translation>
    </message>
    <message>
        <source>リスト内容が表示できません
リストのフォントサイズを小さくしてください</source>
        <translation>The list cannot be shown
Make the skin&apos;s list font size smaller</translation>
    </message>
</context>
<context>
    <name>WindowMath</name>
    <message>
        <source>総曲数 %1  総時間  %2：%3</source>
        <translation>Songs %1  Total time  %2:%3</translation>
    </message>
    <message>
        <source>[停止] %1</source>
        <translation>[Stopped] %1</translation>
    </message>
    <message>
        <source>[再生] %1</source>
        <translation>[Playing] %1</translation>
    </message>
    <message>
        <source>[一時停止] %1</source>
        <translation>[Paused] %1</translation>
    </message>
</context>
</TS>
